-- VAT treatments of invoice lines with their exemption reason code (the
-- European VATEX list, a nomenclature of the central database), and the
-- split-VAT distribution of the payments of one invoice.
--
-- Refusals (errcode, message):
--   QR001 'Codul este folosit si nu poate fi sters!'   (a treatment written on an article)

create table tip_tratare_tva (
  tip_tratare_tva varchar(10) primary key,
  den_tip_tratare_tva varchar(50),
  vatex_code varchar(47),
  tip_tratare_tva_sup varchar(10) references tip_tratare_tva on update cascade,
  da_nu_jurnal_cump boolean not null default false,
  da_nu_jurnal_vanz boolean not null default false,
  da_nu_tva_mare boolean not null default false,
  da_nu_tva_mic boolean not null default false,
  da_nu_tva_zero boolean not null default false,
  discontinued boolean not null default false
);
create trigger tip_tratare_tva_folosit before delete on tip_tratare_tva
  for each row execute function o_cod_folosit_refuz('tip_tratare_tva', 'articol', 'tip_tratare_tva',
                                                     'doc_poz', 'tip_tratare_tva');

-- Central nomenclature: the VATEX exemption reasons and their VAT category.
create table vatex_eu (
  vatex_code varchar(47) primary key,
  vatex_name_en varchar(500),
  vatex_name_ro varchar(500),
  vatex_categ_code varchar(3)
);

-- Split VAT of one invoice, per session (the invoice editor's call fills
-- them, its view windows read them): what is left to pay per VAT rate, and
-- each payment split between base and VAT.
create table adoc_poz_tva (
  session_key text not null default qir_session_key(),
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  moneda varchar(3),
  curs numeric(20,6),
  val_factura numeric(20,4),
  val_tva_factura numeric(20,4),
  val_poz_marfa numeric(20,4),
  val_poz_tva numeric(20,4),
  proc_tva numeric(9,4),
  rest_plata_baza numeric(20,4),
  rest_plata_tva numeric(20,4)
);
create index adoc_poz_tva_sesiune on adoc_poz_tva (session_key);

create table plati_repartizate_split (
  session_key text not null default qir_session_key(),
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  val_baza numeric(18,2),
  val_tva numeric(18,2),
  cota_tva numeric(18,2),
  cont_banca varchar(34),
  data_crono timestamp
);
create index plati_repartizate_split_sesiune on plati_repartizate_split (session_key);

-- Distributes the payments of the invoice made from pdataincepsplittva on
-- (all of them when null) between base and VAT, per VAT rate of its lines.
-- Payments are taken in the order of their date and number. Each payment is
-- shared among the rates in proportion to what is still to pay on each
-- (2 decimals, half to even; the last rate takes the rest of the payment),
-- and within a rate between VAT and base in proportion to the VAT and the
-- base still to pay (the VAT rounded, the base the rest). A payment that
-- covers all that is still to pay settles every rate exactly. False when
-- the invoice does not exist.
create or replace function o_repartizare_plati_split_tva(pdatadoc date, ptipdoc text, pnrdoc text,
                                                         pdataincepsplittva date) returns boolean
language plpgsql as $$
declare
  v_doc record;
  v_plata record;
  v_grupe record;
  v_rest_total numeric;
  v_alocat numeric;
  v_parte numeric;
  v_tva numeric;
  v_nr integer;
  v_i integer;
begin
  delete from adoc_poz_tva where session_key = qir_session_key();
  delete from plati_repartizate_split where session_key = qir_session_key();
  select * into v_doc from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  if not found then
    return false;
  end if;

  insert into adoc_poz_tva (data_doc, tip_doc, nr_doc, moneda, curs, val_factura, val_tva_factura,
                            val_poz_marfa, val_poz_tva, proc_tva, rest_plata_baza, rest_plata_tva)
  select pdatadoc, ptipdoc, pnrdoc, v_doc.moneda, v_doc.curs, v_doc.val_mon, v_doc.val_mon_tva,
         sum(o_doc_poz_val(p.cant, p.pret)), sum(o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva)), coalesce(p.proc_tva, 0),
         sum(o_doc_poz_val(p.cant, p.pret)), sum(o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva))
    from doc_poz p
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
   group by coalesce(p.proc_tva, 0);
  select count(*) into v_nr from adoc_poz_tva where session_key = qir_session_key();

  for v_plata in
    select f.val_com, fin.cont_banca, fin.data_doc
      from doc_fin f
      join doc fin on fin.data_doc = f.data_doc_fin and fin.tip_doc = f.tip_doc_fin and fin.nr_doc = f.nr_doc_fin
     where f.data_doc_com = pdatadoc and f.tip_doc_com = ptipdoc and f.nr_doc_com = pnrdoc
       and (pdataincepsplittva is null or f.data_doc_fin >= pdataincepsplittva)
     order by f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin
  loop
    select coalesce(sum(rest_plata_baza + rest_plata_tva), 0) into v_rest_total
      from adoc_poz_tva where session_key = qir_session_key();
    v_alocat := 0;
    v_i := 0;
    for v_grupe in
      select ctid, proc_tva, rest_plata_baza, rest_plata_tva
        from adoc_poz_tva where session_key = qir_session_key() order by proc_tva desc
    loop
      v_i := v_i + 1;
      if v_plata.val_com >= v_rest_total then
        v_parte := v_grupe.rest_plata_baza + v_grupe.rest_plata_tva;
        v_tva := v_grupe.rest_plata_tva;
      else
        if v_i = v_nr then
          v_parte := v_plata.val_com - v_alocat;
        elsif v_rest_total = 0 then
          v_parte := 0;
        else
          v_parte := o_round_half_even(v_plata.val_com * (v_grupe.rest_plata_baza + v_grupe.rest_plata_tva)
                                       / v_rest_total, 2);
        end if;
        if v_grupe.rest_plata_baza + v_grupe.rest_plata_tva = 0 then
          v_tva := 0;
        else
          v_tva := o_round_half_even(v_parte * v_grupe.rest_plata_tva
                                     / (v_grupe.rest_plata_baza + v_grupe.rest_plata_tva), 2);
        end if;
      end if;
      v_alocat := v_alocat + v_parte;
      update adoc_poz_tva
         set rest_plata_baza = rest_plata_baza - (v_parte - v_tva), rest_plata_tva = rest_plata_tva - v_tva
       where ctid = v_grupe.ctid;
      if v_parte <> 0 then
        insert into plati_repartizate_split (data_doc, tip_doc, nr_doc, val_baza, val_tva, cota_tva, cont_banca, data_crono)
        values (pdatadoc, ptipdoc, pnrdoc, v_parte - v_tva, v_tva, v_grupe.proc_tva, v_plata.cont_banca,
                v_plata.data_doc::timestamp);
      end if;
    end loop;
  end loop;
  return true;
end $$;
