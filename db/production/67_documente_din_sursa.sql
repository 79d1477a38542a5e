-- A document generated from a production or service source is operated in
-- stock only with what its source computes at that moment: between
-- "Anulare Operare Stoc" and its operation again a line lowered, raised,
-- added or deleted would consume (or hand over) other quantities than the
-- source bills or needs. Checked at every operation (o_stoc_antet_verificat),
-- per article:
--  * the consumption voucher of a metered-device reading
--    (o_generare_bc_din_citire_contor) carries the reading's consumption
--    (o_contor_consum_citire);
--  * the consumption voucher of a repair sheet (o_productie_generare_doc_service:
--    linked to the sheet, of no single line) carries the sheet's materials;
--  * the vouchers of a launch (its own, data_expediere its time, and the
--    collective ones of lans_doc, BC or BT) together carry the materials of
--    its launched lines (o_productie_materiale); launches served by one
--    collective voucher are counted together;
--  * the handover notes of a launch together carry its lines' products.
-- The source itself does not change while these documents hold it (the
-- guards of the reading, the sheet's rows and the launch lines). Refusals
-- follow db/ERRORS.md (QR001).

-- The launch's vouchers and handover notes are found by the launch time they
-- carry.
create index doc_lansare on doc (data_expediere) where tip_doc in ('BC', 'NP') and data_expediere is not null;

-- What a document carries, per article: the quantities of its lines summed.
create function o_doc_cant_pe_articol(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (articol varchar, cant numeric)
language sql stable as $$
  select p.articol, sum(p.cant) from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
   group by p.articol
$$;

-- What the source of a generated document computes beside what the document
-- (for a launch: all its vouchers, or all its notes) carries, per article,
-- the articles where the two differ; sursa names the source and pe_document
-- the documents' side for the refusal. No row for a document of no such
-- source, or one that agrees.
create function o_doc_sursa_diferente(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (sursa text, pe_document text, articol varchar, cant_sursa numeric, cant_document numeric)
language plpgsql stable as $$
#variable_conflict use_column
declare
  d doc;
  c obiect_urm_chelt_contor;
  s doc;
begin
  if ptip_doc not in ('BC', 'BT', 'NP') then
    return;
  end if;
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  if not found then
    return;
  end if;

  -- a metered-device reading's voucher
  if ptip_doc = 'BC' then
    select * into c from obiect_urm_chelt_contor r
     where (r.data_doc_bc, r.tip_doc_bc, r.nr_doc_bc) = (pdata_doc, ptip_doc, pnr_doc)
     order by r.nr_obiect, r.nr_spira, r.data_citire limit 1;
    if found then
      return query
      select format('citirea din %s a spirei %s a aparatului %s', to_char(c.data_citire, 'DD.MM.YYYY'), c.nr_spira,
                    c.nr_obiect),
             'pe document', coalesce(t.articol, b.articol), coalesce(t.cant, 0), coalesce(b.cant, 0)
        from (select x.articol, sum(x.consum) as cant
                from o_contor_consum_citire(c.nr_obiect, c.nr_spira, c.data_citire) x
               where x.consum <> 0 group by x.articol) t
        full join o_doc_cant_pe_articol(pdata_doc, ptip_doc, pnr_doc) b on b.articol = t.articol
       where coalesce(t.cant, 0) <> coalesce(b.cant, 0)
       order by 3;
      return;
    end if;
  end if;

  -- a repair sheet's voucher (a single line's documents, doc.scv, excepted)
  if ptip_doc = 'BC' and d.scv is null then
    select x.* into s
      from doc_creare k
      join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
     where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and x.tip_doc = 'RepServ'
     order by x.data_doc, x.nr_doc limit 1;
    if found then
      return query
      select format('fisa %s %s din %s', s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY')),
             'pe document', coalesce(t.articol, b.articol), coalesce(t.cant, 0), coalesce(b.cant, 0)
        from (select m.articol, sum(m.cant) as cant
                from doc_poz_component m join articol a on a.articol = m.articol
               where (m.data_doc, m.tip_doc, m.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) and not a.da_nu_operatie
               group by m.articol
              having sum(coalesce(m.cant, 0)) <> 0) t
        full join o_doc_cant_pe_articol(pdata_doc, ptip_doc, pnr_doc) b on b.articol = t.articol
       where coalesce(t.cant, 0) <> coalesce(b.cant, 0)
       order by 3;
      return;
    end if;
  end if;

  -- a launch's handover note: the notes of the launch carry its lines
  if ptip_doc = 'NP' then
    if d.data_expediere is null or not exists (select from lans l where l.data_lansare = d.data_expediere) then
      return;
    end if;
    return query
    select format('lansarea din %s', to_char(d.data_expediere, 'DD.MM.YYYY HH24:MI:SS')),
           'pe notele ei de predare', coalesce(t.articol, b.articol), coalesce(t.cant, 0), coalesce(b.cant, 0)
      from (select lp.produs as articol, sum(lp.cant_lans) as cant from lans_prod lp
             where lp.data_lansare = d.data_expediere group by lp.produs) t
      full join (select p.articol, sum(p.cant) as cant
                   from doc n join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
                  where n.tip_doc = 'NP' and n.data_expediere = d.data_expediere and n.data_anulare is null
                  group by p.articol) b on b.articol = t.articol
     where coalesce(t.cant, 0) <> coalesce(b.cant, 0)
     order by 3;
    return;
  end if;

  -- a launch's voucher: the launches it serves, and those the collective
  -- vouchers of any of them serve too, counted together; each voucher line
  -- was written to six decimals
  if not ((ptip_doc = 'BC' and d.data_expediere is not null
           and exists (select from lans l where l.data_lansare = d.data_expediere))
          or exists (select from lans_doc k where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)))
  then
    return;
  end if;
  return query
  with recursive lansari (data_lansare) as (
    select x.data_lansare
      from (select l.data_lansare from lans l where ptip_doc = 'BC' and l.data_lansare = d.data_expediere
            union
            select k.data_lansare from lans_doc k
             where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)) x
    union
    select k2.data_lansare
      from lansari g
      join lans_doc k1 on k1.data_lansare = g.data_lansare
      join lans_doc k2 on (k2.data_doc, k2.tip_doc, k2.nr_doc) = (k1.data_doc, k1.tip_doc, k1.nr_doc)
  ), bonuri as (
    select b.data_doc, b.tip_doc, b.nr_doc
      from lansari g join doc b on b.data_expediere = g.data_lansare
     where b.tip_doc = 'BC' and b.data_expediere is not null and b.data_anulare is null
    union
    select b.data_doc, b.tip_doc, b.nr_doc
      from lansari g
      join lans_doc k on k.data_lansare = g.data_lansare
      join doc b on (b.data_doc, b.tip_doc, b.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
     where b.data_anulare is null
  )
  select (select format('lansarea din %s', to_char(min(g.data_lansare), 'DD.MM.YYYY HH24:MI:SS')) from lansari g),
         'pe bonurile ei', coalesce(t.articol, b.articol), coalesce(t.cant, 0), coalesce(b.cant, 0)
    from (select m.articol, sum(m.cantitate) as cant
            from lansari g
            join lans_prod lp on lp.data_lansare = g.data_lansare
           cross join lateral o_productie_materiale(lp.produs, lp.cant_lans, true) m
            join articol a on a.articol = m.articol
           where lp.data_emitere_bon is not null and a.da_nu_stocabil
           group by m.articol) t
    full join (select p.articol, sum(p.cant) as cant
                 from bonuri b join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                group by p.articol) b on b.articol = t.articol
   where abs(coalesce(t.cant, 0) - coalesce(b.cant, 0)) >= 0.00001
   order by 3;
end $$;

-- The refusal of a generated document about to be operated whose lines no
-- longer carry what its source computes (o_doc_sursa_diferente), naming the
-- source and the first article that differs.
create function o_doc_sursa_verif(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  r record;
begin
  if ptip_doc not in ('BC', 'BT', 'NP') then
    return;
  end if;
  select * into r from o_doc_sursa_diferente(pdata_doc, ptip_doc, pnr_doc) limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s nr %s din %s nu mai corespunde cu %s din care a fost emis: articolul %s este %s '
                       'in sursa si %s %s, nu se opereaza in stoc', ptip_doc, pnr_doc,
                       to_char(pdata_doc, 'DD.MM.YYYY'), r.sursa, r.articol, trim_scale(r.cant_sursa),
                       trim_scale(r.cant_document), r.pe_document),
      hint = 'Readuceti pozitiile documentului la cantitatile sursei';
  end if;
end $$;

-- A repair sheet's own voucher or receipt (doc_creare from the sheet, of no
-- single line: doc.scv empty) keeps the link by which its source check finds
-- the sheet while it is valid and has lines: the link is not deleted nor
-- moved (checked when the transaction ends: a document deleted or cancelled
-- in it, or its lines deleted first, passes), its base document is not
-- changed away from the sheet and it is not turned into a single line's
-- document (doc.scv). A cancelled one made valid again is refused while the
-- sheet has another valid document of its kind in its place. The refusals
-- name the sheet. (A disassembly's documents get doc.scv before they have
-- lines.)

-- The repair sheet whose own document (of no single line) the document is;
-- null when none.
create function o_doc_fisa_sursa(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language sql stable as $$
  select s.*
    from doc_creare k
    join doc s on (s.data_doc, s.tip_doc, s.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
   where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and s.tip_doc = 'RepServ'
   order by s.data_doc, s.nr_doc limit 1
$$;

create function o_doc_fisa_legatura_garda() returns trigger
language plpgsql as $$
declare
  s doc;
  v text;
  vdoc text := format('%s nr %s din %s', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'));
begin
  if old.tip_doc not in ('BC', 'NIR') or old.scv is not null then
    return new;
  end if;
  s := o_doc_fisa_sursa(old.data_doc, old.tip_doc, old.nr_doc);
  if s.nr_doc is null then
    return new;
  end if;
  -- made valid again
  if old.data_anulare is not null and new.data_anulare is null then
    select format('%s nr %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY')) into v
      from doc_creare k
      join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
     where (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa) = (s.data_doc, s.tip_doc, s.nr_doc)
       and d.tip_doc = old.tip_doc and d.scv is null and d.data_anulare is null
       and (d.data_doc, d.tip_doc, d.nr_doc) <> (old.data_doc, old.tip_doc, old.nr_doc)
     order by d.data_doc, d.nr_doc limit 1;
    if v is not null then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s este emis din fisa %s %s din %s, care are acum %s: nu se poate reveni asupra '
                         'anularii', vdoc, s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'), v);
    end if;
  end if;
  if new.data_anulare is null and old.data_anulare is null
     and ((new.data_doc_baza, new.tip_doc_baza, new.nr_doc_baza) is distinct from (s.data_doc, s.tip_doc, s.nr_doc)
          and (old.data_doc_baza, old.tip_doc_baza, old.nr_doc_baza) = (s.data_doc, s.tip_doc, s.nr_doc)
          or new.scv is not null)
     and exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc))
  then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s este emis din fisa %s %s din %s si are pozitiile ei: %s', vdoc, s.tip_doc,
                       s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'),
                       case when new.scv is not null then 'nu devine documentul unei singure pozitii a fisei'
                            else 'documentul de baza nu se mai modifica' end);
  end if;
  return new;
end $$;

create trigger doc_fisa_legatura_garda before update on doc
  for each row
  when (old.tip_doc in ('BC', 'NIR') and old.scv is null
        and ((old.data_anulare is not null and new.data_anulare is null)
             or new.scv is not null
             or (old.data_doc_baza, old.tip_doc_baza, old.nr_doc_baza)
                is distinct from (new.data_doc_baza, new.tip_doc_baza, new.nr_doc_baza)))
  execute function o_doc_fisa_legatura_garda();

create function o_doc_creare_fisa_verif() returns trigger
language plpgsql as $$
begin
  if exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                                 and d.tip_doc in ('BC', 'NIR') and d.scv is null and d.data_anulare is null)
     and exists (select from doc s where (s.data_doc, s.tip_doc, s.nr_doc)
                                         = (old.data_doc_sursa, old.tip_doc_sursa, old.nr_doc_sursa))
     and not exists (select from doc_creare c
                      where (c.data_doc, c.tip_doc, c.nr_doc, c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa)
                            = (old.data_doc, old.tip_doc, old.nr_doc, old.data_doc_sursa, old.tip_doc_sursa,
                               old.nr_doc_sursa))
     and exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc))
  then
    raise exception using errcode = 'QR001',
      message = format('Legatura documentului %s nr %s din %s cu fisa %s %s din %s nu se poate %s: documentul are '
                       'pozitiile fisei, stergeti-l sau anulati-l', old.tip_doc, old.nr_doc,
                       to_char(old.data_doc, 'DD.MM.YYYY'), old.tip_doc_sursa, old.nr_doc_sursa,
                       to_char(old.data_doc_sursa, 'DD.MM.YYYY'),
                       case when tg_op = 'DELETE' then 'sterge' else 'modifica' end);
  end if;
  return null;
end $$;

create constraint trigger doc_creare_fisa_garda after delete or update on doc_creare
  deferrable initially deferred
  for each row when (old.tip_doc_sursa = 'RepServ')
  execute function o_doc_creare_fisa_verif();

-- A launch's cancelled handover note made valid again while the launch has
-- another valid note in its place (issued once the first was cancelled):
-- refused naming the launch and that note.
create function o_lansare_np_reactivare_garda() returns trigger
language plpgsql as $$
declare
  v text;
begin
  if not exists (select from lans l where l.data_lansare = old.data_expediere) then
    return new;
  end if;
  select format('NP nr %s din %s', n.nr_doc, to_char(n.data_doc, 'DD.MM.YYYY')) into v
    from doc n
   where n.tip_doc = 'NP' and n.data_expediere = old.data_expediere and n.data_anulare is null
     and (n.data_doc, n.tip_doc, n.nr_doc) <> (old.data_doc, old.tip_doc, old.nr_doc)
   order by n.data_doc, n.nr_doc limit 1;
  if v is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul NP nr %s din %s este emis pentru lansarea din %s, care are acum %s: nu se poate '
                       'reveni asupra anularii', old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'),
                       to_char(old.data_expediere, 'DD.MM.YYYY HH24:MI:SS'), v);
  end if;
  return new;
end $$;

create trigger doc_lansare_np_reactivare before update of data_anulare on doc
  for each row
  when (old.tip_doc = 'NP' and old.data_expediere is not null and old.data_anulare is not null
        and new.data_anulare is null)
  execute function o_lansare_np_reactivare_garda();

-- The client invoice of a metered-device reading or of a repair sheet bills
-- what its source computes, and the source counts as invoiced while the
-- invoice is valid: lowered, emptied or a line of it moved away, the source
-- would stay invoiced with what it consumed never billed. So the source
-- holds its invoice's quantities, per article, as it holds its voucher's:
--  * a reading's invoice (the readings naming it in their invoice columns):
--    per article, what the readings bill (o_contor_consum_citire.facturat);
--  * the invoice of one repair line (o_productie_generare_factci_din_repserv:
--    based on the sheet, doc.scv the line): per article, the line's
--    invoiceable labour and materials (view_service_componente_pret);
--  * the invoice generated from a whole sheet (o_gen_generare_factura_din_repserv,
--    linked to it in doc_creare): per line of the sheet and article, its
--    invoice lines pointing at that line carry what the line invoices.
-- A reading's and a line's invoice: articles their source does not bill (a
-- line added by hand) are the operator's; the whole sheet's: lines that point
-- at none of its lines are. Prices, texts, VAT and accounts stay editable.
-- Checked when the transaction ends (a line split in two, or a generation
-- undone, o_gen_anulare_generare_factura, with its links and lines, passes)
-- for every valid invoice whose lines a transaction wrote, which it made
-- valid again, or which a reading was marked with (its invoice columns
-- typed). Cancelling the invoice frees its source to issue it again.
-- Refusal: QRH01 (what another document holds: the invoice editor takes the
-- stored values back), naming the source.

-- The source an invoice bills, named for a refusal: the readings naming it
-- in their invoice columns, the repair sheet of the line it is the invoice
-- of, or the sheets it was generated from as a whole; null for an invoice of
-- no such source, or cancelled. (The sources o_factura_sursa_diferente
-- compares with, named as its refusals name them.)
create function o_factura_sursa_nume(pdata_doc date, ptip_doc text, pnr_doc text) returns text
language sql stable as $$
  select coalesce(
    (select string_agg(format('citirea din %s a spirei %s a aparatului %s', to_char(r.data_citire, 'DD.MM.YYYY'),
                              r.nr_spira, r.nr_obiect), ', ' order by r.nr_obiect, r.nr_spira, r.data_citire)
       from obiect_urm_chelt_contor r
      where (r.data_doc_factci, r.tip_doc_factci, r.nr_doc_factci) = (pdata_doc, ptip_doc, pnr_doc)),
    (select string_agg(format('fisa %s %s din %s', s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY')), ', '
                       order by s.data_doc, s.nr_doc)
       from doc_creare k
       join doc s on (s.data_doc, s.tip_doc, s.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
      where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and k.tip_doc_sursa = 'RepServ'))
    from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and d.data_anulare is null
     and d.tip_doc in ('FactCI', 'FactCE')
$$;

-- Where the invoice's lines differ from what its source bills: the source
-- named for a refusal, the source's line (for a whole sheet), the article,
-- the quantity billed and the quantity on the invoice. No row for an invoice
-- of no such source, cancelled, or one that agrees.
create function o_factura_sursa_diferente(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (sursa text, scv integer, articol varchar, cant_sursa numeric, cant_factura numeric)
language plpgsql stable as $$
#variable_conflict use_column
declare
  d doc;
  s doc;
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  if not found or d.data_anulare is not null or d.tip_doc not in ('FactCI', 'FactCE') then
    return;
  end if;

  -- the readings it bills
  if exists (select from obiect_urm_chelt_contor r
              where (r.data_doc_factci, r.tip_doc_factci, r.nr_doc_factci) = (pdata_doc, ptip_doc, pnr_doc)) then
    return query
    select o_factura_sursa_nume(pdata_doc, ptip_doc, pnr_doc), null::integer, t.articol, t.cant, coalesce(f.cant, 0)
      from (select x.articol, sum(x.facturat) as cant
              from obiect_urm_chelt_contor r
             cross join lateral o_contor_consum_citire(r.nr_obiect, r.nr_spira, r.data_citire) x
             where (r.data_doc_factci, r.tip_doc_factci, r.nr_doc_factci) = (pdata_doc, ptip_doc, pnr_doc)
               and x.facturat <> 0
             group by x.articol) t
      left join o_doc_cant_pe_articol(pdata_doc, ptip_doc, pnr_doc) f on f.articol = t.articol
     where t.cant <> coalesce(f.cant, 0)
     order by 3;
    return;
  end if;

  -- the invoice of one repair line
  if d.scv is not null and d.tip_doc_baza = 'RepServ' then
    select x.* into s from doc x
     where (x.data_doc, x.tip_doc, x.nr_doc) = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza);
    if found and exists (select from doc_creare k
                          where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                            and (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa) = (s.data_doc, s.tip_doc, s.nr_doc))
    then
      return query
      select format('fisa %s %s din %s', s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY')), d.scv,
             t.articol, t.cant, coalesce(f.cant, 0)
        from (select c.articol, sum(c.cant) as cant from view_service_componente_pret c
               where (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (s.data_doc, s.tip_doc, s.nr_doc, d.scv)
                 and c.da_nu_facturare and coalesce(c.cant_component, 0) <> 0
               group by c.articol) t
        left join o_doc_cant_pe_articol(pdata_doc, ptip_doc, pnr_doc) f on f.articol = t.articol
       where t.cant <> coalesce(f.cant, 0)
       order by 3;
      return;
    end if;
  end if;

  -- the invoice generated from whole sheets: each linked sheet, line by line
  -- (the invoice's links first, each sheet read by its key: joined as a
  -- whole, a plan made while doc looked small read every sheet of the
  -- database for each invoice checked)
  for s in
    select x.* from (select k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa from doc_creare k
                      where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                        and k.tip_doc_sursa = 'RepServ'
                     offset 0) k
     cross join lateral (select y.* from doc y
                          where (y.data_doc, y.tip_doc, y.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
                         offset 0) x
     order by x.data_doc, x.nr_doc
  loop
    return query
    select format('fisa %s %s din %s', s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY')),
           coalesce(t.scv, f.scv), coalesce(t.articol, f.articol), coalesce(t.cant, 0), coalesce(f.cant, 0)
      from (select c.scv, c.articol, sum(c.cant) as cant from view_service_componente_pret c
             where (c.data_doc, c.tip_doc, c.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
               and c.da_nu_facturare and coalesce(c.cant_component, 0) <> 0
             group by c.scv, c.articol) t
      full join (select p.scv_initial as scv, p.articol, sum(p.cant) as cant from doc_poz p
                  where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                    and (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial) = (s.data_doc, s.tip_doc, s.nr_doc)
                  group by p.scv_initial, p.articol) f on (f.scv, f.articol) = (t.scv, t.articol)
     where coalesce(t.cant, 0) <> coalesce(f.cant, 0)
     order by 2, 3;
  end loop;
end $$;

create function o_factura_sursa_refuz(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  r record;
begin
  if ptip_doc not in ('FactCI', 'FactCE') then
    return;
  end if;
  select * into r from o_factura_sursa_diferente(pdata_doc, ptip_doc, pnr_doc) limit 1;
  if found then
    raise exception using errcode = 'QRH01',
      message = format('Documentul %s nr %s din %s este detinut de %s din care a fost emis: articolul %s%s este %s '
                       'in sursa si %s pe document, cantitatile facturate nu se mai modifica', ptip_doc, pnr_doc,
                       to_char(pdata_doc, 'DD.MM.YYYY'), r.sursa, r.articol,
                       case when r.scv is not null then format(' (pozitia %s a fisei)', r.scv) else '' end,
                       trim_scale(r.cant_sursa), trim_scale(r.cant_factura)),
      hint = 'Anulati factura si emiteti-o din nou din sursa';
  end if;
end $$;

create function o_factura_sursa_verif() returns trigger
language plpgsql as $$
begin
  if tg_op <> 'DELETE' then
    perform o_factura_sursa_refuz(new.data_doc, new.tip_doc, new.nr_doc);
  end if;
  if tg_op = 'DELETE' or (tg_op = 'UPDATE' and (old.data_doc, old.tip_doc, old.nr_doc)
                                               is distinct from (new.data_doc, new.tip_doc, new.nr_doc)) then
    perform o_factura_sursa_refuz(old.data_doc, old.tip_doc, old.nr_doc);
  end if;
  return null;
end $$;

-- The invoices whose lines a transaction wrote, each checked once when it
-- ends: a statement's lines queue their invoices (one row per invoice and
-- transaction), and each queued invoice is checked (o_factura_sursa_refuz,
-- which reads every line of the invoice) when the transaction ends, then
-- leaves the queue; a later change of the same transaction queues it
-- again. Checked per line, an invoice of n lines written at once was read
-- n times. The rows never outlive their transaction.
create unlogged table doc_sursa_de_verificat (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  constraint doc_sursa_de_verificat_pk primary key (tranzactie, data_doc, tip_doc, nr_doc)
);

-- Lines written or deleted (a statement's transition table: its invoices).
create function o_factura_sursa_coada() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    insert into doc_sursa_de_verificat (data_doc, tip_doc, nr_doc)
    select distinct n.data_doc, n.tip_doc, n.nr_doc from nou n where n.tip_doc in ('FactCI', 'FactCE')
    on conflict do nothing;
  else
    insert into doc_sursa_de_verificat (data_doc, tip_doc, nr_doc)
    select distinct v.data_doc, v.tip_doc, v.nr_doc from vechi v where v.tip_doc in ('FactCI', 'FactCE')
    on conflict do nothing;
  end if;
  return null;
end $$;

-- A line changed: its invoice, and the one it left.
create function o_factura_sursa_coada_modif() returns trigger
language plpgsql as $$
begin
  insert into doc_sursa_de_verificat (data_doc, tip_doc, nr_doc)
  select k.data_doc, k.tip_doc, k.nr_doc
    from (values (new.data_doc, new.tip_doc, new.nr_doc),
                 (old.data_doc, old.tip_doc, old.nr_doc)) k (data_doc, tip_doc, nr_doc)
   where k.tip_doc in ('FactCI', 'FactCE')
  on conflict do nothing;
  return null;
end $$;

-- A queued invoice taken out of the queue by its key (null when its check
-- took it already), always through the key whatever plan a session kept.
create function o_factura_sursa_scoate(ptranzactie xid8, pdata_doc date, ptip_doc text, pnr_doc text)
returns doc_sursa_de_verificat
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  q doc_sursa_de_verificat;
begin
  delete from doc_sursa_de_verificat x
   where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc) = (ptranzactie, pdata_doc, ptip_doc, pnr_doc)
  returning * into q;
  return q;
end $$;

-- The queued invoice checked, once per transaction and change.
create function o_factura_sursa_de_verificat() returns trigger
language plpgsql as $$
declare
  q doc_sursa_de_verificat;
begin
  q := o_factura_sursa_scoate(new.tranzactie, new.data_doc, new.tip_doc, new.nr_doc);
  if q.nr_doc is not null then
    perform o_factura_sursa_refuz(q.data_doc, q.tip_doc, q.nr_doc);
  end if;
  return null;
end $$;

create constraint trigger doc_sursa_de_verificat
  after insert on doc_sursa_de_verificat
  deferrable initially deferred
  for each row
  execute function o_factura_sursa_de_verificat();

create trigger doc_poz_factura_sursa_adaugare after insert on doc_poz
  referencing new table as nou
  for each statement
  execute function o_factura_sursa_coada();
create trigger doc_poz_factura_sursa_modificare after update on doc_poz
  for each row
  when ((old.tip_doc in ('FactCI', 'FactCE') or new.tip_doc in ('FactCI', 'FactCE'))
        and (old.data_doc, old.tip_doc, old.nr_doc, old.articol, old.cant, old.data_doc_initial, old.tip_doc_initial,
             old.nr_doc_initial, old.scv_initial)
            is distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.articol, new.cant, new.data_doc_initial,
                              new.tip_doc_initial, new.nr_doc_initial, new.scv_initial))
  execute function o_factura_sursa_coada_modif();
create trigger doc_poz_factura_sursa_stergere after delete on doc_poz
  referencing old table as vechi
  for each statement
  execute function o_factura_sursa_coada();

-- An invoice its source bills stays an invoice: its kind changed to another
-- (a delivery note, a receipt, by the header, its lines following it) would
-- leave the source counted as invoiced by a document that bills nothing,
-- its quantities checked nowhere. Refused (QRH01) naming the source; from
-- one invoice kind to the other, renumbered or redated, it is still checked
-- at commit; a kind renamed in tip_doc carries its documents along.
create function o_factura_sursa_tip_garda() returns trigger
language plpgsql as $$
declare
  v text;
begin
  if not exists (select from tip_doc t where t.tip_doc = old.tip_doc) then
    return new;
  end if;
  v := o_factura_sursa_nume(old.data_doc, old.tip_doc, old.nr_doc);
  if v is not null then
    raise exception using errcode = 'QRH01',
      message = format('Documentul %s nr %s din %s este detinut de %s din care a fost emis: nu devine %s',
                       old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'), v, new.tip_doc),
      hint = 'Anulati factura si emiteti-o din nou din sursa';
  end if;
  return new;
end $$;

create trigger doc_factura_sursa_tip before update of tip_doc on doc
  for each row
  when (old.tip_doc in ('FactCI', 'FactCE') and new.tip_doc not in ('FactCI', 'FactCE'))
  execute function o_factura_sursa_tip_garda();

-- a reading marked with an invoice (typed in the readings grid): the
-- invoice bills it
create function o_contor_citire_factura_verif() returns trigger
language plpgsql as $$
begin
  perform o_factura_sursa_refuz(new.data_doc_factci, new.tip_doc_factci, new.nr_doc_factci);
  return null;
end $$;

create constraint trigger obiect_urm_chelt_contor_factura_sursa after insert or update of data_doc_factci,
  tip_doc_factci, nr_doc_factci on obiect_urm_chelt_contor
  deferrable initially deferred
  for each row when (new.nr_doc_factci is not null)
  execute function o_contor_citire_factura_verif();
-- an invoice made valid again: its source takes it back (o_contor_citire_doc_reactivat)
create constraint trigger doc_factura_sursa_reactivare after update of data_anulare on doc
  deferrable initially deferred
  for each row
  when (old.tip_doc in ('FactCI', 'FactCE') and old.data_anulare is not null and new.data_anulare is null)
  execute function o_factura_sursa_verif();
