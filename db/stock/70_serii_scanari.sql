-- Serial numbers of receipt lines and of exit lines, mobile-terminal scans of
-- a document, and the label source of a receipt.
-- The serial-number table itself (serial_no) belongs to the service area,
-- loaded after this one: the functions here are plpgsql, bound at their
-- first call. Refusals follow db/ERRORS.md.

-- Serial numbers for a receipt line: the fixed part followed by a sequence
-- of pdigit digits (zero-padded) starting at pnr, one per unit of pcant.
-- A sequence that would need more than pdigit digits is refused, and so is a
-- number that exists already (serial numbers are unique over all articles);
-- either refusal writes nothing.
create or replace function o_genereaza_nrserie(particol text, pdata_doc date, ptip_doc text, pnr_doc text,
    pscv integer, pfix text, pdigit integer, pnr bigint, pcant integer, plot text, pobs text, pdatagar date,
    plunigar integer) returns boolean
language plpgsql as $$
declare
  v_serie text;
  i bigint;
begin
  if coalesce(pfix, '') = '' then
    raise exception using errcode = 'QR001', message = 'Trebuie sa completati partea fixa !';
  end if;
  if pdigit is null or pdigit < 1 or pdigit > 5 then
    raise exception using errcode = 'QR001', message = 'Trebuie sa aveti minim 1 digit maxim 5 digiti  !';
  end if;
  if pnr is null or pnr < 0 then
    raise exception using errcode = 'QR001', message = 'Eroare completare numar initial';
  end if;
  if pcant is null or pcant < 1 then
    raise exception using errcode = 'QR001', message = 'Cantitatea pozitiei NIR trebuie sa fie un numar intreg pozitiv!';
  end if;
  if pnr + pcant - 1 >= 10::numeric ^ pdigit then
    raise exception using errcode = 'QR001',
      message = format('aveti prea putine cifre de secventa pentru numar initial=%s cantitate=%s', pnr, pcant);
  end if;
  if not exists (select from doc_poz where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc
                                      and scv = pscv and articol = particol) then
    raise exception using errcode = 'QR001', message = 'Pozitia documentului nu exista!',
      detail = format('%s %s %s scv %s articol %s', pdata_doc, ptip_doc, pnr_doc, pscv, particol);
  end if;
  for i in 0 .. pcant - 1 loop
    v_serie := pfix || lpad((pnr + i)::text, pdigit, '0');
    if exists (select from serial_no where serial_no = v_serie) then
      raise exception using errcode = 'QR001', message = format('Seria %s exista deja', v_serie);
    end if;
    insert into serial_no (serial_no, articol, data_doc_i, tip_doc_i, nr_doc_i, scv_i, nr_luni_garantie,
                           data_incep_gar_furn, lot, obs)
    values (v_serie, particol, pdata_doc, ptip_doc, pnr_doc, pscv, plunigar, pdatagar, plot, pobs);
  end loop;
  return true;
end $$;

-- Goods scanned by mobile terminals for a document (written by the
-- terminals, corrected by the operator).
create table if not exists doc_poz_marfa_tm (
  id_tranz bigserial primary key,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  cod_bare varchar(48),
  cant numeric(20,6) not null default 0,
  emitent varchar(100),
  id_terminal varchar(50),
  constraint doc_poz_marfa_tm_doc_fk foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);
create index if not exists doc_poz_marfa_tm_doc on doc_poz_marfa_tm (data_doc, tip_doc, nr_doc);

-- Lines written from scans are marked, so that a second generation replaces
-- them and keeps the lines typed by the operator.
alter table doc_poz add column if not exists da_nu_scanare boolean not null default false;

-- A document against its scans, per article: the document's quantity, the
-- scanned quantity, the bar code and the lines' warehouse locations. A scan
-- whose bar code names no article is shown under its bar code alone.
create or replace function view_scanare_stoc(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, articol varchar, cant numeric,
               cant_scanata numeric, cod_bare varchar, locatie_linie text, locatie_agg text)
language sql stable as $$
  with linii as (
    select p.articol, sum(coalesce(p.cant, 0)) as cant,
           min(p.locatie_magazie) as locatie_linie,
           string_agg(distinct p.locatie_magazie, ', ') as locatie_agg
      from doc_poz p
     where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
     group by p.articol),
  scanari as (
    select a.articol, t.cod_bare, sum(t.cant) as cant
      from doc_poz_marfa_tm t
      left join articol a on a.cod_bare = t.cod_bare
     where t.data_doc = pdata_doc and t.tip_doc = ptip_doc and t.nr_doc = pnr_doc
     group by a.articol, t.cod_bare)
  select pdata_doc, ptip_doc::varchar, pnr_doc::varchar, coalesce(l.articol, s.articol),
         coalesce(l.cant, 0), coalesce(s.cant, 0),
         coalesce(s.cod_bare, (select a.cod_bare from articol a where a.articol = l.articol)),
         l.locatie_linie, l.locatie_agg
    from linii l
    full join scanari s on s.articol = l.articol
   order by 4, 7
$$;

create or replace function o_scanari_verifica_doc(pdatadoc date, ptipdoc text, pnrdoc text)
returns void
language plpgsql as $$
declare v_cod text;
begin
  if not exists (select from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc) then
    raise exception using errcode = 'QR001', message = 'Documentul nu exista!',
      detail = format('%s %s %s', pdatadoc, ptipdoc, pnrdoc);
  end if;
  if exists (select from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc
                                and data_stoc is not null) then
    raise exception using errcode = 'QR001',
      message = 'Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.';
  end if;
  select t.cod_bare into v_cod
    from doc_poz_marfa_tm t
   where t.data_doc = pdatadoc and t.tip_doc = ptipdoc and t.nr_doc = pnrdoc
     and not exists (select from articol a where a.cod_bare = t.cod_bare)
   order by t.id_tranz limit 1;
  if found then
    raise exception using errcode = 'QR001', message = format('Cod de bare necunoscut: %s', coalesce(v_cod, ''));
  end if;
  perform 1 from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc for update;
end $$;

-- The document's lines from its scans: one line per scanned article with the
-- scanned quantity (negated when not pcantplus). Lines written by an earlier
-- generation are replaced; the operator's own lines stay. Refused for a
-- document operated in stock and for a scan whose bar code names no article.
create or replace function o_gen_doc_poz_scanate_terminale_mobile(pdatadoc date, ptipdoc text, pnrdoc text,
    pcantplus boolean) returns boolean
language plpgsql as $$
declare n integer;
begin
  perform o_scanari_verifica_doc(pdatadoc, ptipdoc, pnrdoc);
  delete from doc_poz
   where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc and da_nu_scanare;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_scanare)
  select pdatadoc, ptipdoc, pnrdoc,
         coalesce((select max(p.scv) from doc_poz p
                    where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc), 0)
           + row_number() over (order by s.articol),
         s.articol, a.um, case when pcantplus then s.cant else -s.cant end,
         coalesce(a.pret_intrare_lei, 0), a.proc_tva, true
    from (select a.articol, sum(t.cant) as cant
            from doc_poz_marfa_tm t
            join articol a on a.cod_bare = t.cod_bare
           where t.data_doc = pdatadoc and t.tip_doc = ptipdoc and t.nr_doc = pnrdoc
           group by a.articol
          having sum(t.cant) <> 0) s
    join articol a on a.articol = s.articol;
  get diagnostics n = row_count;
  return n > 0;
end $$;

-- The counted quantities of a document from its scans: every article of the
-- document takes its scanned quantity on its first line (0 when nothing was
-- scanned; its other lines 0), and a scanned article the document lacks gets
-- a new line. Refused as the generation above.
create or replace function o_gen_inv_faptic_scanari(pdatadoc date, ptipdoc text, pnrdoc text) returns boolean
language plpgsql as $$
begin
  perform o_scanari_verifica_doc(pdatadoc, ptipdoc, pnrdoc);
  with scanat as (
    select a.articol, sum(t.cant) as cant
      from doc_poz_marfa_tm t
      join articol a on a.cod_bare = t.cod_bare
     where t.data_doc = pdatadoc and t.tip_doc = ptipdoc and t.nr_doc = pnrdoc
     group by a.articol),
  prima as (
    select p.articol, min(p.scv) as scv
      from doc_poz p
     where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
     group by p.articol)
  update doc_poz p
     set cant = case when p.scv = f.scv then coalesce(s.cant, 0) else 0 end
    from prima f
    left join scanat s on s.articol = f.articol
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc and p.articol = f.articol;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_scanare)
  select pdatadoc, ptipdoc, pnrdoc,
         coalesce((select max(p.scv) from doc_poz p
                    where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc), 0)
           + row_number() over (order by s.articol),
         s.articol, a.um, s.cant, coalesce(a.pret_intrare_lei, 0), a.proc_tva, true
    from (select a.articol, sum(t.cant) as cant
            from doc_poz_marfa_tm t
            join articol a on a.cod_bare = t.cod_bare
           where t.data_doc = pdatadoc and t.tip_doc = ptipdoc and t.nr_doc = pnrdoc
             and not exists (select from doc_poz p where p.data_doc = pdatadoc and p.tip_doc = ptipdoc
                                                     and p.nr_doc = pnrdoc and p.articol = a.articol)
           group by a.articol) s
    join articol a on a.articol = s.articol;
  return true;
end $$;

-- The label source of a receipt: one row per article, the copies wanted
-- (its received quantity rounded up, at least one), ticked for printing,
-- the delivery markup and the shelf price without VAT (the line's delivery
-- price, else the article's sale price) and the unit cost of the article's
-- first line on the receipt.
create or replace function o_stoc_listare_cod_bare_din_doc(pdata_doc date, ptip_doc text, pnr_doc text,
    peu_punct_lucru text)
returns table (articol varchar, cod_bare varchar, cod_art text, nr_buc_dorite integer, da_nu_listare boolean,
               adaos numeric, pret_raft numeric, proc_tva numeric, um varchar, pret numeric)
language sql stable as $$
  select p.articol, a.cod_bare, a.cod_art,
         greatest(1, ceil(sum(coalesce(p.cant, 0))))::integer,
         true,
         max(p.adaos),
         coalesce(max(p.adaos), a.pret_vanz_lei, 0),
         coalesce(max(p.proc_tva), a.proc_tva),
         coalesce(max(p.um), a.um),
         coalesce((array_agg(p.pret order by p.scv))[1], 0)
    from doc_poz p
    join articol a on a.articol = p.articol
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
   group by p.articol, a.cod_bare, a.cod_art, a.pret_vanz_lei, a.proc_tva, a.um
   order by p.articol
$$;

-- The older generation of a receipt from one source document: the source is
-- associated with the receipt (doc_creare, with the association's checks)
-- and each line of a stockable article becomes a receipt line with the
-- source line's number, article, unit and VAT; lines of other articles are
-- skipped. A supplier's document (or a customs declaration) gives its
-- quantities, at its prices in lei at its rate. A document of ours (a kind
-- that takes out of stock: a transfer, a delivery note, an invoice) gives
-- what its lines took out, as the association does (o_gen_nir_din_doc_creare):
-- the quantity of their takes, each line's goods share (nir_poz_doc_sursa_poz)
-- the value of those takes at their lots' value, the unit cost that value
-- over the quantity; the receipt then operates with exactly what the document
-- took (o_nir_sursa_trimite_verif). Refused when the receipt has lines or
-- sources already, and for a document of ours not operated in stock. The
-- source is locked first (a second receipt from it waits, then finds it
-- associated). All or nothing; the number of lines written.
create or replace function o_gen_nir_din_doc_sursa(pdata_doc date, ptip_doc text, pnr_doc text,
    pdata_doc_sursa date, ptip_doc_sursa text, pnr_doc_sursa text) returns integer
language plpgsql as $$
declare
  s doc;
  vgasit boolean;
  vnostru boolean;
  n integer;
begin
  select * into s from doc where data_doc = pdata_doc_sursa and tip_doc = ptip_doc_sursa and nr_doc = pnr_doc_sursa
     for update;
  vgasit := found;
  perform o_nir_antet_generare(pdata_doc, ptip_doc, pnr_doc);
  if exists (select from doc_creare where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001', message = 'Anulati Generarea NIR-ului';
  end if;
  if exists (select from doc_poz where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001', message = 'Documentul are deja pozitii !!! ';
  end if;
  if not vgasit then
    raise exception using errcode = 'QR001', message = 'Documentul sursa nu exista!',
      detail = format('%s %s %s', pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  end if;
  vnostru := exists (select from tip_doc t where t.tip_doc = s.tip_doc and t.stoc_iesire);
  -- a document of ours not discharged has taken nothing: its goods are
  -- still in its warehouse
  if vnostru and s.data_stoc is null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu este operat in stoc, nu se genereaza NIR', s.tip_doc, s.nr_doc,
                       to_char(s.data_doc, 'DD.MM.YYYY'));
  end if;
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (pdata_doc, ptip_doc, pnr_doc, pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  if not vnostru then
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, um, pret, proc_tva)
    select pdata_doc, ptip_doc, pnr_doc, p.scv, p.articol, p.cant, p.um,
           coalesce(p.pret, 0) * o_nir_curs_doc(s), p.proc_tva
      from doc_poz p
      join articol a on a.articol = p.articol
     where p.data_doc = pdata_doc_sursa and p.tip_doc = ptip_doc_sursa and p.nr_doc = pnr_doc_sursa
       and a.da_nu_stocabil
     order by p.scv;
    get diagnostics n = row_count;
    return n;
  end if;
  -- what each line of ours took (read under the source's lock)
  create temp table if not exists tmp_nir_sursa_unica (scv integer, articol varchar, um varchar, cant numeric,
                                                       proc_tva numeric, valoare numeric, val_mon numeric)
    on commit drop;
  delete from tmp_nir_sursa_unica;
  insert into tmp_nir_sursa_unica
  select p.scv, p.articol, coalesce(p.um, a.um), t.cant_luata, p.proc_tva, round(t.val_luata, 2),
         round(t.val_luata / o_nir_curs_doc(s), 2)
    from o_nir_sursa_trimite(s.data_doc, s.tip_doc, s.nr_doc) t
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (s.data_doc, s.tip_doc, s.nr_doc, t.scv)
    join articol a on a.articol = p.articol
   where a.da_nu_stocabil and t.cant_luata <> 0;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, conts, conta)
  select pdata_doc, ptip_doc, pnr_doc, t.scv, t.articol, t.um, t.cant, round(t.valoare / t.cant, 6), t.proc_tva,
         a.conts_cump, a.conta_cump
    from tmp_nir_sursa_unica t join articol a on a.articol = t.articol
   order by t.scv;
  get diagnostics n = row_count;
  insert into nir_poz_doc_sursa_poz (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa,
                                     scv_sursa, valoare, val_mon)
  select pdata_doc, ptip_doc, pnr_doc, t.scv, s.data_doc, s.tip_doc, s.nr_doc, t.scv, t.valoare, t.val_mon
    from tmp_nir_sursa_unica t order by t.scv;
  return n;
end $$;
