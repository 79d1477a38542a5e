# Writes cana.xls, the medicines catalogue the import tests read from an .xls
# (BIFF8) through its defined names. Made once with LibreOffice Calc: this
# script writes cana.fods (flat OpenDocument, the names as named ranges), then
#   python3 make_cana_xls.py && soffice --headless --convert-to xls:"MS Excel 97" cana.fods && rm cana.fods
# Sheets "Note" (A1: a title, the name "Titlu") and "Catalog": the range
# "CANA_2026" (B3:Q7, header and three medicines beside an empty row) and the
# range "CANA_GRESIT" (B10:Q12, its second medicine's pret_rid "1,2,3").
from xml.sax.saxutils import escape
H=["cod_cnpm","cod_cim","den_produs","forma","concentr","firma_app","tara_app","dci","amb","grupa","pret_prod","pret_rid","pret_am","statut_frm","statut_anm","stare"]
def T(s): return ('s',s)
def N(v): return ('n',v)
def med(c,name,rid,am): return [T(c),T("CIM"),T(name),T("comprimate"),T("500mg"),T("Firma SA"),T("Romania"),T("DCI"),T("cutie x 20"),T("G1"),N(1.5),rid,am,T("S"),T("A"),T("activ")]
def cell(c):
    if c is None or (c[0]=='s' and c[1]==''): return '<table:table-cell/>'
    if c[0]=='s': return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'%escape(c[1])
    return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>'%(c[1],c[1])
def row(cells): return '<table:table-row>'+''.join(cell(c) for c in cells)+'</table:table-row>'
catalog={0:[T("Catalogul national al preturilor medicamentelor")],
 2:[None]+[T(h) for h in H],
 3:[None]+med("W100","Paracetamol",N(2.25),T("3,10")),
 4:[],
 5:[None]+med("W200","Ibuprofen",T("4.5"),N(5.75)),
 6:[None]+med("W300","Fara articol",N(1),N(2)),
 9:[None]+[T(h) for h in H],
 10:[None]+med("W400","Aspirina",N(1),N(2)),
 11:[None]+med("W500","Nurofen",T("1,2,3"),N(3)),
}
rows=''.join(row(catalog.get(r,[])) for r in range(12))
doc='''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Note"><table:table-row><table:table-cell office:value-type="string"><text:p>Catalog preturi</text:p></table:table-cell></table:table-row></table:table>
<table:table table:name="Catalog">%s</table:table>
<table:named-expressions>
<table:named-range table:name="CANA_2026" table:base-cell-address="$Catalog.$B$3" table:cell-range-address="$Catalog.$B$3:.$Q$7"/>
<table:named-range table:name="CANA_GRESIT" table:base-cell-address="$Catalog.$B$10" table:cell-range-address="$Catalog.$B$10:.$Q$12"/>
<table:named-range table:name="Titlu" table:base-cell-address="$Note.$A$1" table:cell-range-address="$Note.$A$1"/>
</table:named-expressions>
</office:spreadsheet></office:body></office:document>'''%rows
open('cana.fods','w').write(doc)
