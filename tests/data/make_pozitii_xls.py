# Writes pozitii.xls, the .xls (BIFF8) workbook the spreadsheet reader tests read.
# Made once with Debian's python3-xlwt: /usr/bin/python3 make_pozitii_xls.py
import datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")

ws = wb.add_sheet("Pozitii")
date = xlwt.easyxf(num_format_str="dd.mm.yyyy")
stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm")
for c, t in [(0, "Articol"), (1, "Cant"), (2, "Pret (lei)"), (4, "Data Expirare")]:
    ws.write(0, c, t)
ws.write(1, 0, "Șurub M8"); ws.write(1, 1, 0.1 + 0.2); ws.write(1, 2, 49.699999999999996)
ws.write(1, 4, datetime.date(2026, 11, 30), date)
ws.write(2, 0, "Piulita"); ws.write(2, 1, 120000000); ws.write(2, 2, 1e-7)
ws.write(2, 4, datetime.datetime(2026, 3, 1, 14, 30), stamp)
ws.write(4, 1, -2.5)
wb.save("pozitii.xls")
