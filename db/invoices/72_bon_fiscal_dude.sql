-- The fiscal receipt of a client invoice printed by a Datecs fiscal printer
-- ("Bon Casa DUDE"): the printers' settings, the receipt script the device
-- driver runs, and the receipt's collection recorded once the printer has
-- printed it.
--
-- Order of a printing (one transaction, invoices/FacturaBonFiscal):
--   o_boncasa_dude_blocare     locks the invoice and checks it can be printed
--   o_boncasa_datecs_dude      the script, handed to the device
--   o_boncasa_dude_inregistrare  the B_CasaF document and its link, the mark
-- A failed or silent device rolls the transaction back: nothing is written.
--
-- Refusals (QR001): the invoice is missing; its receipt was printed already
-- ("Bonul a mai fost listat! Nu se mai poate lista!"); a cancelled invoice
-- (o_doc_anulat_refuz, invoices/68_factura_anulata.sql); an invoice not in lei
-- ("Bonul fiscal se emite numai pentru facturi in Lei!"); a reverse-charge
-- invoice ("Bonul fiscal nu se emite pentru facturi cu taxare inversa!": the
-- device sums prices with their VAT, while the client owes the invoice
-- without it, and no receipt command says that the client does not pay
-- the VAT it shows); the amount is
-- negative or above the rest to collect ("Valoarea pentru BCasa_F este mai
-- mare decat restul de incasat! "); an empty receipt number.

-- One row per fiscal printer. The operator's printer is the row whose pos is
-- the operator's emitent.cod_casier_pos. The transport is TCP/IP when lan_ip
-- is set, else the serial port rs232_nr_com at rs232_baods. director_schimb
-- is the folder through which the device driver takes requests and gives
-- its answers (invoices/FacturaBonFiscal.h).
create table if not exists pos_anaf (
  pos varchar(10) primary key,
  pos_driver varchar(50),
  lan_ip varchar(50),
  lan_port integer,
  rs232_nr_com integer,
  rs232_baods integer,
  magazie varchar(5),
  max_nr_linii integer,
  discontinued boolean not null default false,
  director_schimb text
);

-- What is left to collect of an invoice (o_fact_rest_de_incasat over the
-- header's collected and reduced amounts); 0 when it is cancelled.
create or replace function o_boncasa_dude_rest(d doc) returns numeric
language sql stable as $$
  select case when d.data_anulare is not null then 0::numeric
              else o_fact_rest_de_incasat(d.tip_doc_fel, d.val_mon, d.val_mon_marfa,
                                          coalesce(d.val_mon_inc - d.val_mon_pl + d.val_mon_inc_previz
                                                   - d.val_mon_pl_previz, 0),
                                          coalesce(d.val_mon_dimin_negru - d.val_mon_dimin_rosu, 0))
         end
$$;

-- An invoice in lei (no currency, 'Lei' or 'RON').
create or replace function o_boncasa_dude_in_lei(pmoneda text) returns boolean
language sql immutable parallel safe as $$
  select upper(coalesce(nullif(trim(pmoneda), ''), 'Lei')) in ('LEI', 'RON')
$$;

-- A reverse-charge invoice has no fiscal receipt.
create or replace function o_boncasa_taxare_inversa_refuz(d doc) returns void
language plpgsql stable as $$
begin
  if coalesce(d.tip_doc_fel, '') = 'Taxare Inversa' then
    raise exception using errcode = 'QR001', message = 'Bonul fiscal nu se emite pentru facturi cu taxare inversa!',
      detail = format('%s %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- The invoice locked for its receipt; refuses a printed receipt and an
-- amount outside 0 .. the rest to collect. Returns the rest.
create or replace function o_boncasa_dude_blocare(pdatadoc date, ptipdoc text, pnrdoc text, pnumerar numeric)
returns numeric
language plpgsql as $$
declare
  d doc;
  v_rest numeric;
begin
  select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Factura %s din %s nu exista', pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  if d.data_inchidere is not null then
    raise exception using errcode = 'QR001', message = 'Bonul a mai fost listat! Nu se mai poate lista!';
  end if;
  if d.data_anulare is not null then
    perform o_doc_anulat_refuz(d, 'Documentul %s %s din %s este anulat: nu se mai incaseaza!');
  end if;
  -- the receipt and its B_CasaF collection are in lei: an invoice in another
  -- currency would be collected its currency amount as lei
  if not o_boncasa_dude_in_lei(d.moneda) then
    raise exception using errcode = 'QR001', message = 'Bonul fiscal se emite numai pentru facturi in Lei!',
      detail = format('moneda %s', d.moneda);
  end if;
  perform o_boncasa_taxare_inversa_refuz(d);
  v_rest := o_boncasa_dude_rest(d);
  if pnumerar is null or pnumerar < 0 or pnumerar > v_rest then
    raise exception using errcode = 'QR001', message = 'Valoarea pentru BCasa_F este mai mare decat restul de incasat! ',
      detail = format('valoare %s rest %s', pnumerar, v_rest);
  end if;
  return v_rest;
end
$$;

-- The script of the receipt for the Datecs driver: one command a line,
-- "<command>" TAB "<parameters separated by TAB>". The sale lines carry
-- the article (cut to 30), the VAT group, the price with VAT rounded to the
-- ban and the quantity to the printer's 3 decimals; the printer sums each
-- sale as price x quantity rounded to the ban, which may differ from the
-- invoice's total (its values are computed from the exact prices). The
-- difference goes to the printer as one correction on the subtotal, in the
-- printer's own subtotal command: "051_receipt_Subtotal" TAB print (0) TAB
-- display (0) TAB kind (3 = surcharge by sum, 4 = discount by sum) TAB the
-- amount; so the receipt's total is the invoice's. Then the subtotal of the
-- invoice's total, the cash paid, the rest as the client's credit, and the
-- close.
create or replace function o_boncasa_datecs_dude(pdatadoc date, ptipdoc text, pnrdoc text, pnumerar numeric)
returns text
language plpgsql stable as $$
declare
  d doc;
  r record;
  v text := '';
  v_total numeric;
  v_sale numeric := 0;
  v_diff numeric;
begin
  select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Factura %s din %s nu exista', pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  perform o_boncasa_taxare_inversa_refuz(d);
  v := '048_receipt_Fiscal_Open' || E'\t1\t0000\t1\t' || E'\r\n';
  for r in
    select left(p.articol, 30) as articol, coalesce(tva.gr_tva::text, '1') as gr_tva,
           round(p.pret * (1 + coalesce(p.proc_tva, 0) / 100), 2) as pret_cu_tva, round(coalesce(p.cant, 0), 3) as cant
      from doc_poz p left join tva on tva.proc_tva = p.proc_tva
     where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
     order by p.scv
  loop
    v := v || '049_receipt_Sale' || E'\t' || replace(r.articol, E'\t', ' ') || E'\t' || r.gr_tva || E'\t'
           || to_char(r.pret_cu_tva, 'FM999999990.00') || E'\t' || o_edi_cant(r.cant) || E'\r\n';
    v_sale := v_sale + round(r.pret_cu_tva * r.cant, 2);
  end loop;
  v_total := round(coalesce(d.val_mon, 0), 2);
  v_diff := v_total - v_sale;
  if v_diff <> 0 then
    v := v || '051_receipt_Subtotal' || E'\t0\t0\t' || case when v_diff > 0 then '3' else '4' end || E'\t'
           || to_char(abs(v_diff), 'FM999999990.00') || E'\r\n';
  end if;
  v := v || '051_receipt_Subtotal' || E'\t' || to_char(v_total, 'FM999999990.00') || E'\r\n';
  if coalesce(pnumerar, 0) <> 0 then
    v := v || '053_receipt_Payment' || E'\t0\t' || to_char(pnumerar, 'FM999999990.00') || E'\r\n';
  end if;
  if v_total - coalesce(pnumerar, 0) > 0 then
    v := v || '053_receipt_Payment' || E'\t6\t' || to_char(v_total - coalesce(pnumerar, 0), 'FM999999990.00') || E'\r\n';
  end if;
  v := v || '056_receipt_Fiscal_Close' || E'\r\n';
  return v;
end
$$;

-- The receipt recorded after the printer printed it: with an amount, the
-- B_CasaF document (today, the printer's number, the invoice's partner, in
-- lei) and its link to the invoice; in every case the invoice marked as
-- printed (data_inchidere). Checks again as o_boncasa_dude_blocare does.
create or replace function o_boncasa_dude_inregistrare(pdatadoc date, ptipdoc text, pnrdoc text, pnumerar numeric,
                                                       pnr_bon text, pemitent text, peu_punct_lucru text)
returns void
language plpgsql as $$
declare
  d doc;
begin
  perform o_boncasa_dude_blocare(pdatadoc, ptipdoc, pnrdoc, pnumerar);
  select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  if pnumerar <> 0 then
    if coalesce(trim(pnr_bon), '') = '' then
      raise exception using errcode = 'QR001', message = 'Casa de marcat nu a intors numarul bonului fiscal';
    end if;
    insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, eu_punct_lucru, emitent, operator,
                     jurnal, da_nu_direct, da_nu_contare, procedura_import)
    values (current_date, 'B_CasaF', trim(pnr_bon), d.partener, 'Lei', 1, pnumerar, nullif(peu_punct_lucru, ''),
            pemitent, pemitent, 'Clienti', false, false, 'BCasaDudeFactura');
    insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com,
                         data_repartizare, val_fin, val_com)
    values (current_date, 'B_CasaF', trim(pnr_bon), pdatadoc, ptipdoc, pnrdoc, current_date, pnumerar, pnumerar);
  end if;
  update doc set data_inchidere = current_date
   where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
end
$$;
