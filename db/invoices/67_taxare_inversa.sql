-- Reverse charge has one marker on a client invoice: its kind "Taxare
-- Inversa". The rest to collect, the print, the e-invoice and the cash
-- register read the kind; the posting also leaves the client's VAT out of a
-- line whose VAT treatment (the line's, else the header's, or the treatment
-- above it) carries a VATEX code of category "AE". Both markers agree as
-- long as such a treatment carries VAT only on a reverse-charge invoice: a
-- line of another kind (FactCI, FactCE) with an "AE" treatment and a VAT
-- rate above 0 is refused, whether the line or the header's treatment or
-- kind changes, or the line is moved onto another invoice. With a rate of 0
-- every road reads the same amounts. A treatment that invoices use keeps its
-- VATEX code and the treatment above it (whose code it inherits): a changed
-- code would change what their postings read while their rest stays. It
-- keeps its own code (the key) too while an invoice names it: the invoice
-- would name no treatment; the treatments below it follow a renamed one.
--
-- Refusals (QR001):
--   "Pozitia <scv> (<articol>): tratarea TVA <tratare> este taxare inversa; cu TVA <cota>% se foloseste numai
--    pe facturi de tipul Taxare Inversa!"
--   "Tratarea TVA <tratare> este folosita pe factura <tip> <nr> din <data>: codul VATEX si tratarea superioara nu
--    se mai modifica!"
--   "Tratarea TVA <tratare> este folosita pe factura <tip> <nr> din <data>: codul ei nu se mai modifica!"

-- The refusal of a line that mixes the two markers.
create or replace function o_factura_taxare_inversa_refuz(pdata_doc date, ptip_doc text, pnr_doc text,
                                                          pscv integer, particol text, ptratare text,
                                                          pproc_tva numeric)
returns void
language plpgsql as $$
begin
  raise exception using errcode = 'QR001',
    message = format('Pozitia %s (%s): tratarea TVA %s este taxare inversa; cu TVA %s%% se foloseste numai pe '
                     'facturi de tipul Taxare Inversa!', pscv, particol, ptratare, trim_scale(pproc_tva)),
    hint = 'Alegeti tipul Taxare Inversa pentru factura, sau cota de TVA 0',
    detail = format('%s %s %s', pdata_doc, ptip_doc, pnr_doc);
end $$;

-- The first line of the invoice (or only line pscv, when given) that mixes
-- the two markers; refuses it. A line is read by its key alone (a range of
-- line numbers, which the key's index reads whether pscv is given or not:
-- each line written is checked on its own, writing n lines reads n lines,
-- not n invoices), the whole invoice in line order.
create or replace function o_factura_taxare_inversa_verifica(pdata_doc date, ptip_doc text, pnr_doc text,
                                                             pscv integer default null)
returns void
language plpgsql as $$
declare
  r record;
begin
  select p.scv, p.articol, coalesce(p.tip_tratare_tva, d.tip_tratare_tva) as tratare, p.proc_tva
    into r
    from doc d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
    join tip_tratare_tva t on t.tip_tratare_tva = coalesce(p.tip_tratare_tva, d.tip_tratare_tva)
    left join tip_tratare_tva ts on ts.tip_tratare_tva = t.tip_tratare_tva_sup
    join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, ts.vatex_code)
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
     and p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
     and p.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
     and coalesce(d.tip_doc_fel, '') <> 'Taxare Inversa'
     and coalesce(p.proc_tva, 0) > 0
     and v.vatex_categ_code = 'AE'
   order by p.scv
   limit 1;
  if found then
    perform o_factura_taxare_inversa_refuz(pdata_doc, ptip_doc, pnr_doc, r.scv, r.articol, r.tratare, r.proc_tva);
  end if;
end $$;

create or replace function o_factura_taxare_inversa_poz() returns trigger
language plpgsql as $$
begin
  perform o_factura_taxare_inversa_verifica(new.data_doc, new.tip_doc, new.nr_doc, new.scv);
  return null;
end $$;

-- The lines a statement wrote, together (its transition table, in the order
-- they were written): the first that mixes the two markers is refused, as
-- a check of each line would have refused it, in one query for the whole
-- statement. Only the invoices' lines with VAT are read further, each with
-- its header and treatment by their keys (a lateral read fenced with
-- `offset 0`): joined as a whole, the plan made for a statement of few lines
-- read the transition table once for every header of the database, and a
-- statement writing the lines of n documents cost n times the documents.
create or replace function o_factura_taxare_inversa_pozitii() returns trigger
language plpgsql set jit = off as $$
declare
  r record;
begin
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.articol, h.tratare, x.proc_tva
    into r
    from (select n.data_doc, n.tip_doc, n.nr_doc, n.scv, n.articol, n.tip_tratare_tva, n.proc_tva,
                 row_number() over () as k
            from nou n
           where n.tip_doc in ('FactCI', 'FactCE') and n.proc_tva > 0
          offset 0) x
    cross join lateral (
      select coalesce(x.tip_tratare_tva, d.tip_tratare_tva) as tratare
        from doc d
       where d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
         and coalesce(d.tip_doc_fel, '') <> 'Taxare Inversa'
      offset 0) h
   where exists (select
                   from tip_tratare_tva t
                   left join tip_tratare_tva ts on ts.tip_tratare_tva = t.tip_tratare_tva_sup
                   join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, ts.vatex_code)
                  where t.tip_tratare_tva = h.tratare and v.vatex_categ_code = 'AE')
   order by x.k
   limit 1;
  if found then
    perform o_factura_taxare_inversa_refuz(r.data_doc, r.tip_doc, r.nr_doc, r.scv, r.articol, r.tratare, r.proc_tva);
  end if;
  return null;
end $$;

-- (the lines written: one check per statement, before the statement's other
-- checks as the check of each line was; a line changed: that line)
drop trigger if exists doc_poz_taxare_inversa on doc_poz;
drop trigger if exists doc_poz_factura_taxare_inversa on doc_poz;
create trigger doc_poz_factura_taxare_inversa after insert on doc_poz
  referencing new table as nou
  for each statement
  execute function o_factura_taxare_inversa_pozitii();
create trigger doc_poz_taxare_inversa after update of proc_tva, tip_tratare_tva, data_doc, tip_doc, nr_doc
  on doc_poz
  for each row when (new.tip_doc in ('FactCI', 'FactCE') and new.proc_tva > 0)
  execute function o_factura_taxare_inversa_poz();

create or replace function o_factura_taxare_inversa_antet() returns trigger
language plpgsql as $$
begin
  perform o_factura_taxare_inversa_verifica(new.data_doc, new.tip_doc, new.nr_doc);
  return null;
end $$;

drop trigger if exists doc_taxare_inversa on doc;
create trigger doc_taxare_inversa after update of tip_doc_fel, tip_tratare_tva on doc
  for each row when (new.tip_doc in ('FactCI', 'FactCE')
                     and (old.tip_doc_fel, old.tip_tratare_tva) is distinct from (new.tip_doc_fel, new.tip_tratare_tva))
  execute function o_factura_taxare_inversa_antet();

-- A treatment's VATEX code or upper treatment changed while an invoice (its
-- header or a line) uses it, or uses a treatment below it that inherits its
-- code; or its key changed while an invoice names it: refused, naming the
-- first such invoice.
create or replace function o_tratare_tva_folosita_refuz() returns trigger
language plpgsql as $$
declare
  vcod boolean;
  vtratari text[] := array[old.tip_tratare_tva::text];
  r record;
begin
  -- the upper treatment renamed (its key's cascade): the same treatment
  vcod := (old.vatex_code, old.tip_tratare_tva_sup) is distinct from (new.vatex_code, new.tip_tratare_tva_sup)
          and not (old.vatex_code is not distinct from new.vatex_code and old.tip_tratare_tva_sup is not null
                   and not exists (select from tip_tratare_tva u where u.tip_tratare_tva = old.tip_tratare_tva_sup));
  if not vcod and old.tip_tratare_tva = new.tip_tratare_tva then
    return new;
  end if;
  if vcod then
    select vtratari || coalesce(array_agg(c.tip_tratare_tva::text), '{}') into vtratari
      from tip_tratare_tva c
     where c.tip_tratare_tva_sup = old.tip_tratare_tva and c.vatex_code is null;
  end if;
  select x.data_doc, x.tip_doc, x.nr_doc into r
    from (select p.data_doc, p.tip_doc, p.nr_doc from doc_poz p
           where p.tip_doc in ('FactCI', 'FactCE') and p.tip_tratare_tva = any (vtratari)
          union all
          select d.data_doc, d.tip_doc, d.nr_doc from doc d
           where d.tip_doc in ('FactCI', 'FactCE') and d.tip_tratare_tva = any (vtratari)) x
   order by x.data_doc, x.tip_doc, x.nr_doc
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Tratarea TVA %s este folosita pe factura %s %s din %s: %s nu se mai modifica!',
                       old.tip_tratare_tva, r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'),
                       case when vcod then 'codul VATEX si tratarea superioara' else 'codul ei' end),
      hint = 'Definiti o tratare TVA noua pentru facturile urmatoare',
      detail = format('tip_tratare_tva %s -> %s, vatex_code %s -> %s, tip_tratare_tva_sup %s -> %s',
                      old.tip_tratare_tva, new.tip_tratare_tva, old.vatex_code, new.vatex_code,
                      old.tip_tratare_tva_sup, new.tip_tratare_tva_sup);
  end if;
  return new;
end $$;

drop trigger if exists tip_tratare_tva_folosita on tip_tratare_tva;
create trigger tip_tratare_tva_folosita before update of tip_tratare_tva, vatex_code, tip_tratare_tva_sup
  on tip_tratare_tva
  for each row when ((old.tip_tratare_tva, old.vatex_code, old.tip_tratare_tva_sup)
                     is distinct from (new.tip_tratare_tva, new.vatex_code, new.tip_tratare_tva_sup))
  execute function o_tratare_tva_folosita_refuz();

-- ------------------------------------------------------------ a credit takes its invoice's treatment and rate
--
-- A credit gives back what its invoice's client paid: a credit of a
-- reverse-charge invoice gives back no VAT, a credit of another invoice
-- gives back its VAT. So a client-invoice line that credits another
-- invoice's line (o_doc_poz_storno_linii: naming it, the note line it billed
-- or a return of that note line, its source lines; or reverses such a
-- credit) is of the same treatment as that invoice: both of the kind
-- "Taxare Inversa", or neither, as long as either line carries VAT (with a
-- rate of 0 both treatments give back the same). Checked at the end of the
-- transaction, whichever side changed first: the credit line (written,
-- retyped, its sources), the credited line's VAT rate, either header's kind.
-- A credit naming no line (a lump credit) is of any kind; cancelled
-- invoices neither credit nor are credited.
--
-- A credit corrects a supply at the VAT rate it was billed at, whatever the
-- article's rate is now: a credit line (a line of negative value) naming a
-- billed line (a positive quantity at a price of 0 or more), resolved as
-- above, is at that line's VAT rate. Checked in the same pass, on the same
-- roads: the credit line's rate or what it names changed, the billed line's
-- rate changed after it (its credits). Discount lines and lines naming no
-- billed line are of any rate.
--
-- The return's red invoice (o_gen_fact_scrie_pozitii) takes the kind of the
-- invoices whose goods come back before its lines are written, the undo of
-- the generation gives its kind back (doc_generare_antet); refused, with
-- nothing written, when the goods come from invoices of both treatments, or
-- when the header has other lines with VAT that would change treatment.
--
-- Refusals (QR001):
--   "Pozitia <scv> (<articol>) a facturii <tip> nr <nr> din <data> storneaza factura <tip> nr <nr> din <data>,
--    cu taxare inversa: se storneaza numai printr-o factura de tipul Taxare Inversa!"
--   "Pozitia <scv> (<articol>) a facturii <tip> nr <nr> din <data> storneaza factura <tip> nr <nr> din <data>,
--    fara taxare inversa: nu se storneaza printr-o factura de tipul Taxare Inversa!"
--   "Returul storneaza factura <tip> nr <nr> din <data>, cu taxare inversa, si factura <tip> nr <nr> din <data>,
--    fara taxare inversa: generati cate o factura in rosu pentru fiecare tratare a TVA!"
--   "Returul storneaza factura <tip> nr <nr> din <data>, cu|fara taxare inversa: factura <tip> nr <nr> din <data>
--    are si alte pozitii cu TVA, nu ia tipul <tip_doc_fel>; generati returul intr-o factura noua!"
--   "Pozitia <scv> (<articol>) a facturii <tip> nr <nr> din <data>, cu TVA <cota>%, storneaza pozitia <scv>
--    (<articol>) a facturii <tip> nr <nr> din <data>, facturata cu TVA <cota>%: se storneaza numai cu cota de TVA
--    facturata!"

-- (the kind a generation changed, for its undo: db/invoices/40_factura_generare.sql)
alter table doc_generare_antet add column if not exists tip_doc_fel varchar(15);

-- Whether a client invoice's kind is reverse charge.
create or replace function o_fact_fel_taxare_inversa(ptip_doc_fel text) returns boolean
language sql immutable parallel safe as $$
  select coalesce(ptip_doc_fel, '') = 'Taxare Inversa'
$$;

-- The locks of the check of a credit's VAT treatment, as the check of what
-- credits reverse takes them: the documents the credited lines pk came
-- from, then the credited invoices' headers, each header by its key, one
-- at a time, in key order (a join of the keys with doc read the whole
-- table).
create or replace function o_fact_credit_tratare_blocheaza(pk o_doc_poz_cheie[]) returns void
language plpgsql as $$
declare
  b record;
begin
  for b in select distinct u.data_doc_sursa as data_doc, u.tip_doc_sursa as tip_doc, u.nr_doc_sursa as nr_doc
             from (select distinct k.data_doc, k.tip_doc, k.nr_doc, k.scv from unnest(pk) k where k.scv <> 0) q
            cross join lateral o_fact_surse(q.data_doc, q.tip_doc, q.nr_doc, q.scv) u
            order by 1, 2, 3
  loop
    perform 1 from doc s where (s.data_doc, s.tip_doc, s.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
       for no key update;
  end loop;
  for b in select distinct k.data_doc, k.tip_doc, k.nr_doc from unnest(pk) k order by 1, 2, 3 loop
    perform 1 from doc f where (f.data_doc, f.tip_doc, f.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
       for no key update;
  end loop;
end $$;

-- The refusal of a credit line at another VAT rate than the billed line it
-- credits.
create or replace function o_fact_credit_cota_refuz(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                                    particol text, pproc_tva numeric, pk o_doc_poz_cheie,
                                                    pk_articol text, pk_proc_tva numeric)
returns void
language plpgsql as $$
begin
  raise exception using errcode = 'QR001',
    message = format('Pozitia %s (%s) a facturii %s, cu TVA %s%%, storneaza pozitia %s (%s) a facturii %s, '
                     'facturata cu TVA %s%%: se storneaza numai cu cota de TVA facturata!', pscv, particol,
                     o_doc_cheie_text(row(pdata_doc, ptip_doc, pnr_doc)::o_doc_cheie),
                     trim_scale(coalesce(pproc_tva, 0)), pk.scv, pk_articol,
                     o_doc_cheie_text(row(pk.data_doc, pk.tip_doc, pk.nr_doc)::o_doc_cheie),
                     trim_scale(coalesce(pk_proc_tva, 0))),
    hint = 'Alegeti pozitia stornata prin "..." (ia cota ei de TVA), sau dati pozitiei cota de TVA facturata',
    detail = format('credit %s %s %s poz %s, stornata %s %s %s poz %s', pdata_doc, ptip_doc, pnr_doc, pscv,
                    pk.data_doc, pk.tip_doc, pk.nr_doc, pk.scv);
end $$;

-- Whether a credit line (its quantity, price and VAT rate) is at another
-- VAT rate than the billed line it credits (of that quantity, price and
-- rate; null when it names none).
create or replace function o_fact_credit_alta_cota(pcant numeric, ppret numeric, pproc_tva numeric,
                                                   pk_cant numeric, pk_pret numeric, pk_proc_tva numeric)
returns boolean
language sql immutable parallel safe as $$
  select o_doc_poz_e_credit(pcant, ppret) and coalesce(pk_cant, 0) > 0 and coalesce(pk_pret, 0) >= 0
     and coalesce(pproc_tva, 0) <> coalesce(pk_proc_tva, 0)
$$;

-- The credit line pscv of a valid client invoice against the invoices whose
-- lines it credits (as it stands now): the first of another treatment,
-- when VAT is at stake, refused; else the first billed line it credits at
-- another VAT rate. With plock (a line written or changed)
-- under the locks the check of what the credits reverse takes, in its
-- order (the documents the credited lines came from, then their invoices'
-- headers, key order), then of its own header: a second session changing
-- either kind waits, and the kinds are read as it left them. (A header's
-- kind changed: its update holds it; a credit written meanwhile reads the
-- new kind under those locks, or is seen by the header's check.)
create or replace function o_fact_credit_tratare_verifica(pdata_doc date, ptip_doc text, pnr_doc text,
                                                          pscv integer, plock boolean default true)
returns void
language plpgsql as $$
declare
  x record;
  y record;
  vk o_doc_poz_cheie[];
  k o_doc_poz_cheie;
  b record;
  v record;
begin
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, p.pret, p.data_doc_initial, p.tip_doc_initial,
         p.nr_doc_initial, p.scv_initial
    into x
    from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and p.tip_doc in ('FactCI', 'FactCE');
  if not found then
    return;
  end if;
  vk := array(select row(q.data_doc, q.tip_doc, q.nr_doc, q.scv)::o_doc_poz_cheie
                from o_doc_poz_storno_linii(x.tip_doc, x.data_doc, x.nr_doc, x.scv, x.cant, x.pret,
                                            x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                            x.scv_initial) q
               where (q.data_doc, q.tip_doc, q.nr_doc) <> (x.data_doc, x.tip_doc, x.nr_doc));
  if cardinality(vk) = 0 then
    return;
  end if;
  if plock then
    perform o_fact_credit_tratare_blocheaza(vk);
    perform 1 from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
       for no key update;
  end if;
  -- the line and its header as they are now; then each invoice it credits by its key, and the line credited
  select p.scv, p.articol, p.cant, p.pret, p.proc_tva, d.tip_doc_fel, d.data_anulare into y
    from doc_poz p
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv);
  if not found or y.data_anulare is not null then
    return;
  end if;
  for k in select * from unnest(vk) u order by u.data_doc, u.tip_doc, u.nr_doc, u.scv loop
    select f.tip_doc_fel, f.data_anulare into b from doc f
     where (f.data_doc, f.tip_doc, f.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc);
    continue when not found or b.data_anulare is not null;
    select bp.articol, bp.cant, bp.pret, bp.proc_tva into v from doc_poz bp
     where (bp.data_doc, bp.tip_doc, bp.nr_doc, bp.scv) = (k.data_doc, k.tip_doc, k.nr_doc, k.scv);
    if o_fact_fel_taxare_inversa(b.tip_doc_fel) = o_fact_fel_taxare_inversa(y.tip_doc_fel)
       or (coalesce(y.proc_tva, 0) <= 0 and coalesce(v.proc_tva, 0) <= 0) then
      if o_fact_credit_alta_cota(y.cant, y.pret, y.proc_tva, v.cant, v.pret, v.proc_tva) then
        perform o_fact_credit_cota_refuz(x.data_doc, x.tip_doc, x.nr_doc, y.scv, y.articol, y.proc_tva, k,
                                         v.articol, v.proc_tva);
      end if;
      continue;
    end if;
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) a facturii %s storneaza factura %s, %s', y.scv, y.articol,
                       o_doc_cheie_text(row(x.data_doc, x.tip_doc, x.nr_doc)::o_doc_cheie),
                       o_doc_cheie_text(row(k.data_doc, k.tip_doc, k.nr_doc)::o_doc_cheie),
                       case when o_fact_fel_taxare_inversa(b.tip_doc_fel)
                            then 'cu taxare inversa: se storneaza numai printr-o factura de tipul Taxare Inversa!'
                            else 'fara taxare inversa: nu se storneaza printr-o factura de tipul Taxare Inversa!'
                       end),
      hint = 'Stornarea ia tratarea TVA a facturii stornate: dati facturii in rosu tipul ei',
      detail = format('credit %s %s %s poz %s (%s), stornata %s %s %s poz %s (%s)', x.data_doc, x.tip_doc, x.nr_doc,
                      y.scv, coalesce(y.tip_doc_fel, '-'), k.data_doc, k.tip_doc, k.nr_doc, k.scv,
                      coalesce(b.tip_doc_fel, '-'));
  end loop;
end $$;

-- The lines of other client invoices that may credit the invoice's lines
-- (or its line pscv), each checked as above: the lines naming one of them,
-- the note line it billed or a return of that note line, directly or among
-- their source lines (doc_poz_surse).
create or replace function o_fact_credit_tratare_credite(pdata_doc date, ptip_doc text, pnr_doc text,
                                                         pscv integer default null, plock boolean default true)
returns void
language plpgsql as $$
declare
  c record;
begin
  for c in
    with s as (
      select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa
        from o_fact_surse(pdata_doc, ptip_doc, pnr_doc, pscv) u
    ), n as (
      select p.data_doc, p.tip_doc, p.nr_doc, p.scv from doc_poz p
       where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
         and p.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
      union
      select s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa, s.scv_sursa from s
      union
      select r.data_doc, r.tip_doc, r.nr_doc, r.scv
        from s
        join doc_poz r on (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                          = (s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa, s.scv_sursa)
       where r.cant < 0 and r.tip_doc = s.tip_doc_sursa
    )
    select distinct x.data_doc, x.tip_doc, x.nr_doc, x.scv
      from n
     cross join lateral (
       select x.data_doc, x.tip_doc, x.nr_doc, x.scv from doc_poz x
        where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
              = (n.data_doc, n.tip_doc, n.nr_doc, n.scv)
          and x.tip_doc in ('FactCI', 'FactCE')
       union all
       select u.data_doc, u.tip_doc, u.nr_doc, u.scv from doc_poz_surse u
        where (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
              = (n.data_doc, n.tip_doc, n.nr_doc, n.scv)
          and u.tip_doc in ('FactCI', 'FactCE')) x
     where (x.data_doc, x.tip_doc, x.nr_doc) <> (pdata_doc, ptip_doc, pnr_doc)
     order by 1, 2, 3, 4
  loop
    perform o_fact_credit_tratare_verifica(c.data_doc, c.tip_doc, c.nr_doc, c.scv, plock);
  end loop;
end $$;

-- The credit lines of a client invoice checked together, as the check of
-- each line above: the first line (scv order) crediting an invoice of
-- another treatment, when VAT is at stake, or a billed line at another VAT
-- rate, refused. Once per document:
-- the lines' credited lines found in one statement (a line naming a
-- client invoice's line directly: that line, read from its own keys), then
-- the locks of the check above, each header once (the documents the
-- credited lines came from, then their invoices' headers, key order, then
-- its own header), then the kinds and rates as they are now.
create or replace function o_fact_credit_tratare_linii(pdata_doc date, ptip_doc text, pnr_doc text,
                                                       plinii integer[])
returns void
language plpgsql as $$
declare
  vk o_doc_poz_cheie[];   -- the credited lines, each beside (in vs) the credit line's scv
  vs integer[];
  b record;
  y record;
begin
  if ptip_doc not in ('FactCI', 'FactCE') or cardinality(plinii) = 0 then
    return;
  end if;
  select array_agg(row(q.data_doc, q.tip_doc, q.nr_doc, q.scv)::o_doc_poz_cheie
                   order by p.scv, q.data_doc, q.tip_doc, q.nr_doc, q.scv),
         array_agg(p.scv order by p.scv, q.data_doc, q.tip_doc, q.nr_doc, q.scv)
    into vk, vs
    from doc_poz p
   cross join lateral (
     -- a credit naming a client invoice's line, with no source lines of its own: that line
     select o_doc_poz_e_credit(p.cant, p.pret) and p.tip_doc_initial in ('FactCI', 'FactCE')
            and not exists (select from doc_poz_surse u
                             where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
              as direct
     offset 0) g
   cross join lateral (
     select p.data_doc_initial as data_doc, p.tip_doc_initial::varchar as tip_doc,
            p.nr_doc_initial::varchar as nr_doc, p.scv_initial as scv
      where g.direct
     union all
     -- any other line: what the storno check counts it to credit (a line of the first kind is given no key
     -- here, so that the call returns at once: a filter on its rows would still call it)
     select l.data_doc, l.tip_doc, l.nr_doc, l.scv
       from o_doc_poz_storno_linii(case when not g.direct then p.tip_doc end, p.data_doc, p.nr_doc, p.scv, p.cant,
                                   p.pret, p.data_doc_initial, p.tip_doc_initial,
                                   case when not g.direct then p.nr_doc_initial end, p.scv_initial) l
      where not g.direct) q
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and p.scv = any (plinii)
     and p.nr_doc_initial is not null
     and (q.data_doc, q.tip_doc, q.nr_doc) <> (p.data_doc, p.tip_doc, p.nr_doc);
  if coalesce(cardinality(vk), 0) = 0 then
    return;
  end if;
  perform o_fact_credit_tratare_blocheaza(vk);
  select d.tip_doc_fel, d.data_anulare into y from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     for no key update;
  if not found or y.data_anulare is not null then
    return;
  end if;
  -- the first credit line (as it is now) of another treatment than the invoice it credits, VAT at stake, or
  -- at another VAT rate than the billed line it credits (the keys unnested once, in their order: an element
  -- of an array of keys read by its subscript costs a walk to its place, the square of the lines in all)
  for b in select p.scv, p.articol, p.proc_tva, f.tip_doc_fel, k.data_doc, k.tip_doc, k.nr_doc, k.scv as kscv,
                  bp.articol as k_articol, bp.proc_tva as k_proc_tva, t.tratare
             from unnest(vk) with ordinality k(data_doc, tip_doc, nr_doc, scv, i)
             join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, vs[k.i])
             join doc f on (f.data_doc, f.tip_doc, f.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
             left join doc_poz bp on (bp.data_doc, bp.tip_doc, bp.nr_doc, bp.scv)
                                     = (k.data_doc, k.tip_doc, k.nr_doc, k.scv)
            cross join lateral (
              select o_fact_fel_taxare_inversa(f.tip_doc_fel) <> o_fact_fel_taxare_inversa(y.tip_doc_fel)
                     and (coalesce(p.proc_tva, 0) > 0 or coalesce(bp.proc_tva, 0) > 0) as tratare) t
            where f.data_anulare is null
              and (t.tratare or o_fact_credit_alta_cota(p.cant, p.pret, p.proc_tva, bp.cant, bp.pret, bp.proc_tva))
            order by k.i
            limit 1
  loop
    if not b.tratare then
      perform o_fact_credit_cota_refuz(pdata_doc, ptip_doc, pnr_doc, b.scv, b.articol, b.proc_tva,
                                       row(b.data_doc, b.tip_doc, b.nr_doc, b.kscv)::o_doc_poz_cheie, b.k_articol,
                                       b.k_proc_tva);
    end if;
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) a facturii %s storneaza factura %s, %s', b.scv, b.articol,
                       o_doc_cheie_text(row(pdata_doc, ptip_doc, pnr_doc)::o_doc_cheie),
                       o_doc_cheie_text(row(b.data_doc, b.tip_doc, b.nr_doc)::o_doc_cheie),
                       case when o_fact_fel_taxare_inversa(b.tip_doc_fel)
                            then 'cu taxare inversa: se storneaza numai printr-o factura de tipul Taxare Inversa!'
                            else 'fara taxare inversa: nu se storneaza printr-o factura de tipul Taxare Inversa!'
                       end),
      hint = 'Stornarea ia tratarea TVA a facturii stornate: dati facturii in rosu tipul ei',
      detail = format('credit %s %s %s poz %s (%s), stornata %s %s %s poz %s (%s)', pdata_doc, ptip_doc, pnr_doc,
                      b.scv, coalesce(y.tip_doc_fel, '-'), b.data_doc, b.tip_doc, b.nr_doc, b.kscv,
                      coalesce(b.tip_doc_fel, '-'));
  end loop;
end $$;

-- The client-invoice lines a transaction wrote or changed, queued by their
-- keys for the check at commit (credite: a billed line whose VAT rate
-- changed, its credits too), and their invoices, each queued once: the
-- invoice's row is checked when the transaction ends (its queued lines
-- together, o_fact_credit_tratare_linii), then leaves the queue with its
-- lines; a later change of the same transaction queues them again. The
-- rows never outlive their transaction.
create unlogged table if not exists doc_tratare_de_verificat (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  credite boolean not null default false,
  constraint doc_tratare_de_verificat_pk primary key (tranzactie, data_doc, tip_doc, nr_doc, scv)
);
create unlogged table if not exists doc_tratare_doc_de_verificat (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  constraint doc_tratare_doc_de_verificat_pk primary key (tranzactie, data_doc, tip_doc, nr_doc)
);

-- Queues lines (their keys only) for the check at commit.
create or replace function o_fact_credit_tratare_coada(plinii o_doc_poz_cheie[], pcredite boolean default false)
returns void
language plpgsql as $$
begin
  insert into doc_tratare_de_verificat as q (data_doc, tip_doc, nr_doc, scv, credite)
  select distinct k.data_doc, k.tip_doc, k.nr_doc, k.scv, pcredite from unnest(plinii) k
  on conflict (tranzactie, data_doc, tip_doc, nr_doc, scv) do update set credite = true
   where excluded.credite and not q.credite;
  insert into doc_tratare_doc_de_verificat (data_doc, tip_doc, nr_doc)
  select distinct k.data_doc, k.tip_doc, k.nr_doc from unnest(plinii) k
  on conflict (tranzactie, data_doc, tip_doc, nr_doc) do nothing;
end $$;

-- (a line naming nothing credits nothing; a billed line is credited only
-- after it exists: the lines written, one queueing per statement)
create or replace function o_doc_poz_credit_tratare_ins() returns trigger
language plpgsql as $$
begin
  perform o_fact_credit_tratare_coada(
            array(select row(n.data_doc, n.tip_doc, n.nr_doc, n.scv)::o_doc_poz_cheie from nou n
                   where n.tip_doc in ('FactCI', 'FactCE') and n.tip_doc_initial is not null
                     and ((n.cant < 0 and coalesce(n.pret, 0) >= 0) or (n.cant > 0 and n.pret < 0)
                          or n.tip_doc_initial in ('FactCI', 'FactCE'))));
  return null;
end $$;

drop trigger if exists doc_poz_credit_tratare on doc_poz;
create trigger doc_poz_credit_tratare
  after insert on doc_poz
  referencing new table as nou
  for each statement
  execute function o_doc_poz_credit_tratare_ins();

-- A line changed: the line as a credit; a billed line whose VAT rate
-- changed, its credits.
create or replace function o_doc_poz_credit_tratare() returns trigger
language plpgsql as $$
begin
  perform o_fact_credit_tratare_coada(array[row(new.data_doc, new.tip_doc, new.nr_doc, new.scv)::o_doc_poz_cheie],
                                      tg_op = 'UPDATE' and old.proc_tva is distinct from new.proc_tva);
  return null;
end $$;

drop trigger if exists doc_poz_credit_tratare_modif on doc_poz;
create trigger doc_poz_credit_tratare_modif
  after update of data_doc, tip_doc, nr_doc, scv, cant, pret, proc_tva, data_doc_initial, tip_doc_initial,
                  nr_doc_initial, scv_initial on doc_poz
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE')
        and (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.cant, old.pret, old.proc_tva, old.data_doc_initial,
             old.tip_doc_initial, old.nr_doc_initial, old.scv_initial)
            is distinct from
            (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.cant, new.pret, new.proc_tva, new.data_doc_initial,
             new.tip_doc_initial, new.nr_doc_initial, new.scv_initial))
  execute function o_doc_poz_credit_tratare();

-- A client-invoice line's source lines written or pointed elsewhere: the
-- line (what a line takes of each source changes no invoice it credits).
create or replace function o_doc_poz_surse_credit_tratare() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    perform o_fact_credit_tratare_coada(
              array(select distinct row(n.data_doc, n.tip_doc, n.nr_doc, n.scv)::o_doc_poz_cheie from nou n
                     where n.tip_doc in ('FactCI', 'FactCE')));
  else
    perform o_fact_credit_tratare_coada(array[row(new.data_doc, new.tip_doc, new.nr_doc, new.scv)::o_doc_poz_cheie]);
  end if;
  return null;
end $$;

drop trigger if exists doc_poz_surse_credit_tratare on doc_poz_surse;
create trigger doc_poz_surse_credit_tratare
  after insert on doc_poz_surse
  referencing new table as nou
  for each statement
  execute function o_doc_poz_surse_credit_tratare();
drop trigger if exists doc_poz_surse_credit_tratare_modif on doc_poz_surse;
create trigger doc_poz_surse_credit_tratare_modif
  after update of data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa
  on doc_poz_surse
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE'))
  execute function o_doc_poz_surse_credit_tratare();

-- A queued invoice checked when the transaction ends: its queued lines
-- taken out (by the key's prefix) and checked together; the credits of a
-- billed line whose VAT rate changed, as before.
create or replace function o_doc_tratare_de_verificat() returns trigger
language plpgsql set jit = off as $$
declare
  vl integer[];
  vc integer[];
  c integer;
begin
  delete from doc_tratare_doc_de_verificat x
   where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc) = (new.tranzactie, new.data_doc, new.tip_doc, new.nr_doc);
  if not found then
    return null;
  end if;
  with d as (
    delete from doc_tratare_de_verificat x
     where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc) = (new.tranzactie, new.data_doc, new.tip_doc, new.nr_doc)
    returning x.scv, x.credite)
  select array_agg(d.scv order by d.scv), array_agg(d.scv order by d.scv) filter (where d.credite)
    into vl, vc from d;
  perform o_fact_credit_tratare_linii(new.data_doc, new.tip_doc, new.nr_doc, coalesce(vl, '{}'));
  foreach c in array coalesce(vc, '{}') loop
    perform o_fact_credit_tratare_credite(new.data_doc, new.tip_doc, new.nr_doc, c);
  end loop;
  return null;
end $$;

drop trigger if exists doc_tratare_doc_de_verificat on doc_tratare_doc_de_verificat;
create constraint trigger doc_tratare_doc_de_verificat
  after insert on doc_tratare_doc_de_verificat
  deferrable initially deferred
  for each row
  execute function o_doc_tratare_de_verificat();

-- A client invoice's kind changed between reverse charge and another: its
-- lines as credits, and the credits of its lines.
create or replace function o_doc_credit_tratare() returns trigger
language plpgsql as $$
declare
  p record;
begin
  for p in select x.scv from doc_poz x
            where (x.data_doc, x.tip_doc, x.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)
              and x.tip_doc_initial is not null
            order by x.scv
  loop
    perform o_fact_credit_tratare_verifica(new.data_doc, new.tip_doc, new.nr_doc, p.scv, false);
  end loop;
  perform o_fact_credit_tratare_credite(new.data_doc, new.tip_doc, new.nr_doc, null, false);
  return null;
end $$;

drop trigger if exists doc_credit_tratare on doc;
create constraint trigger doc_credit_tratare
  after update of tip_doc_fel on doc
  deferrable initially deferred
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE')
        and o_fact_fel_taxare_inversa(old.tip_doc_fel) <> o_fact_fel_taxare_inversa(new.tip_doc_fel))
  execute function o_doc_credit_tratare();

-- The kind a return's red invoice pfact takes before the lines of the
-- staged source lines (tmp_gen_fact_surse) are written: that of the
-- invoices whose lines its returned lines credit, when either carries VAT
-- (refused when they are of both treatments, or when the header would
-- change treatment under other lines with VAT: its own, or the staged lines
-- that credit nothing). The kind it had is kept for the undo. Returns the
-- header as it is then.
create or replace function o_gen_fact_retur_tratare_tva(pfact doc) returns doc
language plpgsql as $$
declare
  vti o_doc_cheie;     -- the first reverse-charge invoice credited
  vnu o_doc_cheie;     -- the first other one
  vfel_nu text;        -- its kind
  vtis o_doc_cheie[];
  vnus o_doc_cheie[];
  vfel text;
  f doc;
begin
  if not exists (select from tmp_gen_fact_surse t where t.cant < 0) then
    return pfact;
  end if;
  with c as (
    select distinct b.data_doc, b.tip_doc, b.nr_doc, d.tip_doc_fel, o_fact_fel_taxare_inversa(d.tip_doc_fel) as ti
      from tmp_gen_fact_surse t
      join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
     cross join lateral o_doc_poz_storno_linii(pfact.tip_doc, pfact.data_doc, pfact.nr_doc, null, t.cant, 0,
                                               p.data_doc, p.tip_doc, p.nr_doc, p.scv) b
      join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
      left join doc_poz bp on (bp.data_doc, bp.tip_doc, bp.nr_doc, bp.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv)
     where t.cant < 0 and p.tip_doc_initial = p.tip_doc and d.data_anulare is null
       and (b.data_doc, b.tip_doc, b.nr_doc) <> (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)
       and (coalesce(p.proc_tva, 0) > 0 or coalesce(bp.proc_tva, 0) > 0)
  )
  select array_agg(row(c.data_doc, c.tip_doc, c.nr_doc)::o_doc_cheie order by c.data_doc, c.tip_doc, c.nr_doc)
           filter (where c.ti),
         array_agg(row(c.data_doc, c.tip_doc, c.nr_doc)::o_doc_cheie order by c.data_doc, c.tip_doc, c.nr_doc)
           filter (where not c.ti),
         (array_agg(c.tip_doc_fel order by c.data_doc, c.tip_doc, c.nr_doc) filter (where not c.ti))[1]
    into vtis, vnus, vfel_nu
    from c;
  vti := vtis[1];
  vnu := vnus[1];
  if vti.nr_doc is not null and vnu.nr_doc is not null then
    raise exception using errcode = 'QR001',
      message = format('Returul storneaza factura %s, cu taxare inversa, si factura %s, fara taxare inversa: '
                       'generati cate o factura in rosu pentru fiecare tratare a TVA!', o_doc_cheie_text(vti),
                       o_doc_cheie_text(vnu)),
      hint = 'Returnati marfa fiecarei facturi printr-un aviz de retur separat',
      detail = format('factura in rosu %s %s %s', pfact.data_doc, pfact.tip_doc, pfact.nr_doc);
  end if;
  if (vti.nr_doc is null and vnu.nr_doc is null)
     or (vti.nr_doc is not null) = o_fact_fel_taxare_inversa(pfact.tip_doc_fel) then
    return pfact;
  end if;
  vfel := case when vti.nr_doc is not null then 'Taxare Inversa' else coalesce(vfel_nu, 'Intern') end;
  if exists (select from doc_poz x
              where (x.data_doc, x.tip_doc, x.nr_doc) = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)
                and x.proc_tva > 0)
     or exists (select from tmp_gen_fact_surse t
                  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                 where p.proc_tva > 0 and not (t.cant < 0 and p.tip_doc_initial = p.tip_doc)) then
    raise exception using errcode = 'QR001',
      message = format('Returul storneaza factura %s, %s taxare inversa: factura %s are si alte pozitii cu TVA, '
                       'nu ia tipul %s; generati returul intr-o factura noua!',
                       o_doc_cheie_text(case when vti.nr_doc is not null then vti else vnu end),
                       case when vti.nr_doc is not null then 'cu' else 'fara' end,
                       o_doc_cheie_text(row(pfact.data_doc, pfact.tip_doc, pfact.nr_doc)::o_doc_cheie), vfel),
      hint = 'O stornare ia tratarea TVA a facturii stornate',
      detail = format('tip_doc_fel %s', coalesce(pfact.tip_doc_fel, '-'));
  end if;
  update doc_generare_antet m set tip_doc_fel = coalesce(pfact.tip_doc_fel, '')
   where (m.data_doc, m.tip_doc, m.nr_doc) = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)
     and m.tip_doc_fel is null;
  update doc d set tip_doc_fel = vfel
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)
  returning * into f;
  return f;
end $$;
