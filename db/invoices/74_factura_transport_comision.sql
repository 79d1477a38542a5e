-- The smaller generations and price changes of the client invoice: the
-- invoice of a transport order to its consignee, the commission percentage
-- applied to the invoice's prices, and the supplier invoice that mirrors a
-- client invoice of air tickets (NIVARO IATA).
--
-- Each generation locks its source first (the transport order, the client
-- invoice), then reads what is left of it: a second generation from the
-- same source waits, then is refused.
--
-- Refusals (QR001):
--   "Documentul <tip> <nr> din <data> nu este o comanda de transport!"
--   "Comanda de transport <nr> din <data> este inchisa!"
--   "Comanda de transport <nr> din <data> nu are destinatar partenerul facturii!"
--   "Stergeti pozitiile facturii si reluati generarea!"   (the invoice has lines)
--   "Documentul <tip> <nr> din <data> este deja facturat in <nr>!"  (o_gen_fact_leaga_sursa)
--   "Documentul <tip> <nr> din <data> este anulat!"
--   "Nu exista pozitii nefacturate pentru documentul solicitat"  (an order without lines)
--   "Procentul de comision trebuie sa fie intre 0 si 100!"
--   "Data facturii nu este valida (zz.ll.aaaa): <text>"
--   "Pentru a genera factura furnizor, factura client trebuie sa aiba pozitii!"
--   "Furnizorul biletelor NIVARO IATA nu este configurat (config_nivaro_iata)!"
--   "Factura furnizor <nr> din <data> a fost deja generata din aceasta factura!"

-- ------------------------------------------------------------ transport orders

-- The lines of a transport order (Cmd_F of a kind "Transport...", open, not
-- cancelled, whose consignee is the invoice's partner) written into an
-- invoice without lines, at the order's prices in the invoice's currency,
-- each pointing at its order line; the order linked (doc_creare) and set as
-- the invoice's base document. The order is invoiced once.
create or replace function o_gen_generare_factci_din_cmd_f_transport(pdata_doc date, ptip_doc text, pnr_doc text,
                                                                     pdata_factci date, ptip_factci text,
                                                                     pnr_factci text)
returns boolean
language plpgsql as $$
declare
  c doc;
  f doc;
begin
  -- the order before the invoice
  perform 1 from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc for update;
  c := o_gen_sursa_valida(pdata_doc, ptip_doc, pnr_doc);
  if c.tip_doc <> 'Cmd_F' or coalesce(c.tip_doc_fel, '') not ilike 'Transport%' then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu este o comanda de transport!', c.tip_doc, c.nr_doc,
                       to_char(c.data_doc, 'DD.MM.YYYY'));
  end if;
  if c.data_inchidere is not null then
    raise exception using errcode = 'QR001',
      message = format('Comanda de transport %s din %s este inchisa!', c.nr_doc, to_char(c.data_doc, 'DD.MM.YYYY'));
  end if;
  f := o_gen_fact_antet(pdata_factci, ptip_factci, pnr_factci);
  if c.destinatar is distinct from f.partener then
    raise exception using errcode = 'QR001',
      message = format('Comanda de transport %s din %s nu are destinatar partenerul facturii!', c.nr_doc,
                       to_char(c.data_doc, 'DD.MM.YYYY')),
      detail = format('destinatar %s partener %s', c.destinatar, f.partener);
  end if;
  perform o_gen_fara_pozitii(pdata_factci, ptip_factci, pnr_factci, 'Stergeti pozitiile facturii si reluati generarea!');
  if not exists (select from doc_poz p where p.data_doc = c.data_doc and p.tip_doc = c.tip_doc and p.nr_doc = c.nr_doc) then
    raise exception using errcode = 'QR001', message = 'Nu exista pozitii nefacturate pentru documentul solicitat';
  end if;
  perform o_gen_fact_leaga_sursa(pdata_factci, ptip_factci, pnr_factci, c.data_doc, c.tip_doc, c.nr_doc);
  update doc d set data_doc_baza = c.data_doc, tip_doc_baza = c.tip_doc, nr_doc_baza = c.nr_doc
   where d.data_doc = pdata_factci and d.tip_doc = ptip_factci and d.nr_doc = pnr_factci;
  perform o_gen_fact_surse_goale();
  insert into tmp_gen_fact_surse
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, 1 from doc_poz p
   where p.data_doc = c.data_doc and p.tip_doc = c.tip_doc and p.nr_doc = c.nr_doc;
  perform o_gen_fact_scrie_pozitii(f, false);
  return true;
end $$;

-- ------------------------------------------------------------ commission

-- The header's commission percentage (proc_discount_aplicat) applied to the
-- invoice's prices: every line's price lowered by it from the price before
-- any discount (pret_vanz_lei_initial, kept at the first run; "Revenire la
-- pret" puts it back), 2 decimals half to even, so a second run gives the
-- same prices. The date comes as the text "dd.mm.yyyy".
create or replace function o_fact_comision_tap_aplicat(pdata_doc text, ptip_doc text, pnr_doc text)
returns boolean
language plpgsql as $$
declare
  vdata date;
  f doc;
  vproc numeric;
begin
  begin
    vdata := to_date(pdata_doc, 'DD.MM.YYYY');
  exception when others then
    raise exception using errcode = 'QR001', message = format('Data facturii nu este valida (zz.ll.aaaa): %s', pdata_doc);
  end;
  f := o_fact_doc(vdata, ptip_doc, pnr_doc);
  vproc := coalesce(f.proc_discount_aplicat, 0);
  if vproc < 0 or vproc > 100 then
    raise exception using errcode = 'QR001', message = 'Procentul de comision trebuie sa fie intre 0 si 100!';
  end if;
  update doc_poz p
     set pret_vanz_lei_initial = coalesce(p.pret_vanz_lei_initial, p.pret),
         pret = o_round_half_even(coalesce(p.pret_vanz_lei_initial, p.pret) * (1 - vproc / 100), 2)
   where p.data_doc = f.data_doc and p.tip_doc = f.tip_doc and p.nr_doc = f.nr_doc
     and p.pret is not null and coalesce(p.politica_pret_init, '') not like 'gen\_%';
  return true;
end $$;

-- ------------------------------------------------------------ NIVARO IATA

-- The supplier of the air tickets invoiced through NIVARO IATA (one row).
create table if not exists config_nivaro_iata (
  furnizor varchar(100) not null references partener on update cascade
);

-- The supplier invoice (FactFI) that mirrors a client invoice of air
-- tickets: the client invoice's date and number, the configured supplier,
-- the same lines at the same prices (each pointing at its client line), the
-- client invoice as base document and linked (doc_creare). The client
-- invoice is locked first; it gives one supplier invoice.
create or replace function o_import_nivaro_iata(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text)
returns boolean
language plpgsql as $$
declare
  s doc;
  f doc;
  vfurnizor text;
  x record;
begin
  perform 1 from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc for update;
  s := o_gen_sursa_valida(pdatadoc, ptipdoc, pnrdoc);
  select c.data_doc, c.nr_doc into x from doc_creare c join doc d using (data_doc, tip_doc, nr_doc)
   where c.data_doc_sursa = s.data_doc and c.tip_doc_sursa = s.tip_doc and c.nr_doc_sursa = s.nr_doc
     and c.tip_doc = 'FactFI'
   order by c.data_doc, c.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Factura furnizor %s din %s a fost deja generata din aceasta factura!', x.nr_doc,
                       to_char(x.data_doc, 'DD.MM.YYYY'));
  end if;
  if not exists (select from doc_poz p where p.data_doc = s.data_doc and p.tip_doc = s.tip_doc and p.nr_doc = s.nr_doc) then
    raise exception using errcode = 'QR001',
      message = 'Pentru a genera factura furnizor, factura client trebuie sa aiba pozitii!';
  end if;
  select furnizor into vfurnizor from config_nivaro_iata limit 1;
  if vfurnizor is null then
    raise exception using errcode = 'QR001',
      message = 'Furnizorul biletelor NIVARO IATA nu este configurat (config_nivaro_iata)!';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel, eu_punct_lucru,
                   data_scadenta, data_doc_baza, tip_doc_baza, nr_doc_baza)
  values (s.data_doc, 'FactFI', s.nr_doc, pemitent, pemitent, vfurnizor, s.moneda, s.curs, s.tip_doc_fel,
          s.eu_punct_lucru, s.data_scadenta, s.data_doc, s.tip_doc, s.nr_doc)
  returning * into f;
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (f.data_doc, f.tip_doc, f.nr_doc, s.data_doc, s.tip_doc, s.nr_doc);
  perform o_gen_fact_surse_goale();
  insert into tmp_gen_fact_surse
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, 1 from doc_poz p
   where p.data_doc = s.data_doc and p.tip_doc = s.tip_doc and p.nr_doc = s.nr_doc;
  perform o_gen_fact_scrie_pozitii(f, false);
  return true;
end $$;
