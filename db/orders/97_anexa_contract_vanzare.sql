-- The annex of the sales contract of a client order, as one editable HTML
-- text per order number: the own company, the client, and the order's
-- products with quantity, price and value. Read by the order editor's
-- "Anexa (Editabil)", shown for the own companies of list
-- 'Cmd_C_contract_vanzari' of firma_lista.
create or replace view views_marevolanta_anexa_contract_vanzare_produse_html as
select d.data_doc, d.tip_doc, d.nr_doc, d.partener,
       '<!DOCTYPE html>' || chr(10) || '<html><head><meta charset="utf-8"><title>Anexa la contractul de vanzare - comanda nr. '
       || o_html_text(d.nr_doc) || '</title></head><body>' || chr(10)
       || '<h1>Anexa la contractul de vanzare-cumparare</h1>' || chr(10)
       || '<p>Comanda nr. ' || o_html_text(d.nr_doc) || ' din ' || to_char(d.data_doc, 'dd.mm.yyyy') || '</p>' || chr(10)
       || '<p>Vanzator: ' || o_html_text(e.eu) || ', CIF ' || o_html_text(e.cod_cci) || '</p>' || chr(10)
       || '<p>Cumparator: ' || o_html_text(d.partener) || '</p>' || chr(10)
       || '<table border="1"><tr><th>Nr.</th><th>Produs</th><th>UM</th><th>Cantitate</th><th>Pret</th><th>Valoare</th></tr>'
       || chr(10)
       || coalesce((select string_agg('<tr><td>' || p.scv || '</td><td>' || o_html_text(p.articol) || '</td><td>'
                                      || o_html_text(p.um) || '</td><td>' || to_char(coalesce(p.cant, 0), 'FM999999999990.000')
                                      || '</td><td>' || to_char(coalesce(p.pret, 0), 'FM999999999990.0000')
                                      || '</td><td>' || to_char(round(coalesce(p.cant, 0) * coalesce(p.pret, 0), 2), 'FM999999999990.00')
                                      || '</td></tr>', chr(10) order by p.scv)
                      from doc_poz p
                     where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc), '')
       || chr(10) || '</table>' || chr(10)
       || '<p>Total: ' || to_char(coalesce(d.val_mon, 0), 'FM999999999990.00') || ' ' || o_html_text(d.moneda) || '</p>'
       || chr(10) || '</body></html>' as text_html
  from doc d
 cross join (select * from eu order by cod_cci limit 1) e
 where d.tip_doc = 'Cmd_C' and d.data_anulare is null;
