-- A return's red invoice: what the billed line still owes for the returned
-- goods (o_fact_retur_tinta, from what o_fact_retur_numara counted once per
-- billed invoice), the price proposed for them (o_fact_pret_retur), and the
-- lines written made worth exactly that (o_fact_retur_exact: the door,
-- called by the generation once it wrote them).

-- What a red invoice credits, in what the client owes, for the goods of a
-- returned note line (the return's line pdata_doc .. pscv, of the quantity
-- pcant) already invoiced: what the billed line made from the returned line
-- still owes for them (o_fact_datorat less its earlier credits, leaving out
-- those of the document pexcept), in proportion to the pieces it has left;
-- on a line cumulated from several note lines, what the part that came from
-- the returned line still owes (the part's value less the discount given on
-- that part, and its share of what was given on the whole line, less what
-- credited that note line and its returns, and its share of what credited
-- the line itself). Pieces that do not end their line (their part) take
-- what the billed price (pret, the line's own) gives them wherever that
-- lands within the rounding of their share (a cent for the value, one for
-- its VAT). The last pieces of a line (of a part: ultima) take exactly what
-- it has left; the return's earlier lines of the same note line come first
-- (what the red invoice's lines written for them took, once they are).
-- The note line billed by several lines: the first (key order) with value
-- left, and pieces beyond what it has left on the next lines (key order,
-- each its share of what it has left, its last pieces exactly that), as
-- the count (o_fact_stornare) fills them. In the billed invoice's currency (moneda, curs), with its VAT rate
-- and whether its client owes VAT (fara_tva: reverse charge). No row when no
-- valid client invoice billed the returned line. The billed lines' counts
-- and discount shares are those o_fact_retur_numara counted once for their
-- invoices, leaving out the red invoice pexcept being written, never
-- counted again for each returned line.
create function o_fact_retur_tinta(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer, pcant numeric,
                                   pexcept_data date, pexcept_tip text, pexcept_nr text)
returns table (datorat numeric, proc_tva numeric, fara_tva boolean, moneda varchar, curs numeric, pret numeric,
               ultima boolean)
language plpgsql stable as $$
#variable_conflict use_variable
declare
  t doc_poz;
  vfel text;
  vb numeric;
  vn integer;
  vluat numeric;
  b record;
  q record;
  vales record;
  vq record;
  vgasit boolean := false;
  vfara boolean;
  vleft numeric;
  vpieces numeric;
  vline_left numeric;
  vline_pieces numeric;
  vk numeric := abs(coalesce(pcant, 0));
  vkb numeric;
  vsp numeric;
  vsw numeric;
  vcv numeric;
  vcg numeric;
  vdv numeric;
  vdg numeric;
  vcum0 numeric;
  vcum1 numeric;
  vparte numeric;
  vl doc_poz;
begin
  select * into t from doc_poz x where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  if not found or t.cant >= 0 or t.tip_doc_initial is distinct from t.tip_doc or vk = 0 then
    return;
  end if;
  for b in select * from o_doc_poz_facturate_din(t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial,
                                                 t.scv_initial) f
            order by f.data_doc, f.tip_doc, f.nr_doc, f.scv
  loop
    select n.scv, n.cant, n.cant_stornata, n.datorat, n.datorat_stornat into q from tmp_fact_retur_numarat n
     where (n.data_doc, n.tip_doc, n.nr_doc, n.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv);
    if vgasit then
      exit when vq.datorat - vq.datorat_stornat > 0;
      continue when coalesce(q.datorat - q.datorat_stornat, 0) <= 0;
    end if;
    vales := b;
    vq := q;
    vgasit := true;
  end loop;
  if not vgasit then
    return;
  end if;
  if vq.scv is null then
    return;
  end if;
  select x.tip_doc_fel = 'Taxare Inversa' into vfara from doc x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (vales.data_doc, vales.tip_doc, vales.nr_doc);
  vfara := coalesce(vfara, false);
  vline_left := vq.datorat - vq.datorat_stornat;
  vline_pieces := vq.cant - vq.cant_stornata;
  vleft := vline_left;
  vpieces := vline_pieces;
  if exists (select from doc_poz_surse u
              where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)) then
    -- the part of a cumulated line that came from the returned note line
    select * into vl from doc_poz x
     where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv);
    select coalesce(sum(case when vfara then c.val else c.val_tva end)
                      filter (where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa, c.scv_sursa)
                                    = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial)), 0),
           coalesce(sum(case when vfara then c.val else c.val_tva end) filter (where c.nr_doc_sursa is null), 0)
      into vsp, vsw
      from tmp_fact_retur_cote c
     where (c.data_doc, c.tip_doc, c.nr_doc, c.scv_tinta) = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv);
    -- what credited the note line and its returns (the goods of this part)
    select coalesce(sum(case when vfara then c.val else c.val_tva end), 0), coalesce(sum(c.cant), 0) into vcv, vcg
      from (select t.data_doc_initial as d, t.tip_doc_initial as tp, t.nr_doc_initial as n, t.scv_initial as sc
            union all
            select r.data_doc, r.tip_doc, r.nr_doc, r.scv
              from doc_poz r
              join doc dr on (dr.data_doc, dr.tip_doc, dr.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc)
             where (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                   = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial)
               and r.tip_doc = t.tip_doc_initial and r.cant < 0 and dr.data_anulare is null) k
     cross join lateral o_doc_poz_credite(k.d, k.tp, k.n, k.sc, null, vales.moneda, vales.curs, pexcept_data,
                                          pexcept_tip, pexcept_nr) c;
    -- what credited the line itself, its share
    select coalesce(sum(case when vfara then c.val else c.val_tva end), 0), coalesce(sum(c.cant), 0) into vdv, vdg
      from o_doc_poz_credite(vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv, vales.pret, vales.moneda,
                             vales.curs, pexcept_data, pexcept_tip, pexcept_nr) c;
    -- the part's share of what the line owes before the discounts given on its parts alone, in cents
    -- among the line's parts (o_repartizare_centi: the parts of one line add up to it, never a cent over);
    -- a line whose quantity is no longer its parts': the part's quantity at its price
    select r.val into vparte
      from o_repartizare_centi(o_fact_poz_datorat(case when vfara then 'Taxare Inversa' end, vl.cant, vl.pret,
                                                  vl.proc_tva) - vsw,
                               array(select u.cant from doc_poz_surse u
                                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                                            = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)
                                      order by u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)) r
     where r.i = (select count(*) from doc_poz_surse u
                   where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                         = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)
                     and (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                         <= (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial))
       and vl.cant = (select sum(u.cant) from doc_poz_surse u
                       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                             = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv));
    if not found then
      vparte := o_fact_poz_datorat(case when vfara then 'Taxare Inversa' end, vales.cota, vales.pret, vales.proc_tva)
                - round(vsw * vales.cota / vl.cant, 2);
    end if;
    vleft := vparte - vsp - vcv - round(vdv * vales.cota / vl.cant, 2);
    vpieces := vales.cota - vcg - vdg * vales.cota / vl.cant;
    vleft := least(greatest(vleft, 0), greatest(vline_left, 0));
  end if;
  -- the return's earlier lines of the same note line
  select coalesce(sum(-x.cant), 0) into vkb from doc_poz x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (t.data_doc, t.tip_doc, t.nr_doc) and x.scv < t.scv and x.cant < 0
     and (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
         = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial);
  vfel := case when vfara then 'Taxare Inversa' end;
  if vpieces <= 0 then
    vcum0 := vleft; vcum1 := vleft;
  else
    vcum0 := case when vkb >= vpieces then vleft else round(vleft * vkb / vpieces, 2) end;
    vcum1 := case when vkb + vk >= vpieces then vleft else round(vleft * (vkb + vk) / vpieces, 2) end;
  end if;
  if vkb > 0 then
    -- what the red invoice's lines written already for those earlier lines took (one line each, in the billed
    -- invoice's currency), when they are there: the last pieces take what they left
    select count(*), coalesce(sum(o_fact_poz_datorat(vfel, -z.cant, z.pret, z.proc_tva)), 0) into vn, vluat
      from doc_poz x
      join doc_poz z on (z.data_doc_initial, z.tip_doc_initial, z.nr_doc_initial, z.scv_initial)
                        = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
      join doc dz on (dz.data_doc, dz.tip_doc, dz.nr_doc) = (z.data_doc, z.tip_doc, z.nr_doc)
     where (x.data_doc, x.tip_doc, x.nr_doc) = (t.data_doc, t.tip_doc, t.nr_doc) and x.scv < t.scv and x.cant < 0
       and (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
           = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial)
       and (z.data_doc, z.tip_doc, z.nr_doc) = (pexcept_data, pexcept_tip, pexcept_nr) and z.cant < 0
       and coalesce(nullif(dz.moneda, ''), 'Lei') = coalesce(nullif(vales.moneda, ''), 'Lei')
       and not exists (select from doc_poz_surse u
                        where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (z.data_doc, z.tip_doc, z.nr_doc, z.scv));
    if vn > 0 then
      vcum0 := least(vluat, vleft);
    end if;
  end if;
  datorat := vcum1 - vcum0;
  ultima := vkb + vk >= vpieces;
  if vkb + vk >= vline_pieces then
    -- the line's last pieces: exactly what it has left
    datorat := vline_left - vcum0;
    ultima := true;
  end if;
  if not ultima and vpieces > 0 then
    -- at the price the line was billed at, wherever that lands within the rounding of what the pieces owe
    -- (their share, unrounded: a cent for each amount rounded, the value and its VAT) and leaves the line's
    -- last pieces something to take
    vb := o_fact_poz_datorat(vfel, vk, vales.pret, vales.proc_tva);
    if abs(vb - vleft * vk / vpieces) <= (case when vfara then 0.01 else 0.02 end) and vb < vline_left - vcum0 then
      datorat := vb;
    end if;
  end if;
  datorat := greatest(least(datorat, vline_left - vcum0), 0);
  if vline_left <= 0 or vline_pieces <= 0 or vpieces <= 0 then
    -- nothing left of it: the goods at what the line owes a piece (the check at commit refuses the goods
    -- credited twice, naming who credited them first)
    datorat := round(vq.datorat * vk / vq.cant, 2);
  elsif vl.scv is null and vkb + vk > vline_pieces then
    -- pieces beyond what the line has left: the next lines billed from the note line (key order, as the
    -- count fills them), each its share of what it has left, its last pieces exactly that; a cumulated
    -- line, or one of another price basis, ends the run
    vsp := greatest(vkb - vline_pieces, 0); -- of the next lines' pieces, those earlier return lines took
    vsw := vkb + vk - vline_pieces; -- and those up to this line's last
    vcv := 0;
    for b in select * from o_doc_poz_facturate_din(t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial,
                                                   t.scv_initial) f
              where (f.data_doc, f.tip_doc, f.nr_doc, f.scv) > (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)
              order by f.data_doc, f.tip_doc, f.nr_doc, f.scv
    loop
      exit when vcv >= vsw
             or exists (select from doc_poz_surse u
                         where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv))
             or (b.moneda, b.curs, b.proc_tva) is distinct from (vales.moneda, vales.curs, vales.proc_tva)
             or exists (select from doc x
                         where (x.data_doc, x.tip_doc, x.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                           and (x.tip_doc_fel = 'Taxare Inversa') is distinct from vfara);
      select n.cant - n.cant_stornata as g, n.datorat - n.datorat_stornat as v into q from tmp_fact_retur_numarat n
       where (n.data_doc, n.tip_doc, n.nr_doc, n.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv);
      continue when not found or q.g <= 0 or q.v <= 0;
      vdg := greatest(vsp - vcv, 0);
      vdv := least(vsw - vcv, q.g);
      if vdv > vdg then
        datorat := datorat + (case when vdv >= q.g then q.v else round(q.v * vdv / q.g, 2) end)
                   - (case when vdg >= q.g then q.v else round(q.v * vdg / q.g, 2) end);
      end if;
      vcv := vcv + q.g;
    end loop;
  end if;
  pret := vales.pret;
  proc_tva := vales.proc_tva;
  fara_tva := vfara;
  moneda := vales.moneda;
  curs := vales.curs;
  return next;
end $$;

-- The price a red invoice credits a returned note line at (the return's
-- line pdata_doc .. pscv, of the quantity pcant), in the currency pmoneda at
-- the rate pcurs: what its billed line still owes for those goods
-- (o_fact_retur_tinta) a piece, without VAT: the billed price where it
-- lands on them, else the plainest price (at most 4 decimals) that does,
-- else the highest not past them; the generation then writes the line at
-- exactly that (o_fact_retur_exact). Null when no valid client
-- invoice billed the returned line: the note's own price then. pfact is the
-- red invoice being written, for which o_fact_retur_numara counted.
create function o_fact_pret_retur(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer, pcant numeric,
                                  pmoneda text, pcurs numeric, pfact doc) returns numeric
language sql stable as $$
  select o_gen_fact_pret(coalesce(o_fact_credit_pret(abs(pcant), t.datorat, t.proc_tva, t.fara_tva, true, t.pret, 4),
                                  trunc(o_fact_credit_pret(abs(pcant), t.datorat, t.proc_tva, t.fara_tva, false), 6)),
                         t.moneda, t.curs, pmoneda, pcurs)
    from o_fact_retur_tinta(pdata_doc, ptip_doc, pnr_doc, pscv, pcant, pfact.data_doc, pfact.tip_doc, pfact.nr_doc) t
$$;

-- What a return's red invoice pfact reads of the invoices that billed the
-- note lines its staged return lines (tmp_gen_fact_surse) give back, counted
-- once per billed invoice, its own lines left out: what o_fact_stornare
-- counts of each billed line reached (tmp_fact_retur_numarat) and the shares
-- of what is left of the discounts given on them (o_fact_discount_grupe,
-- tmp_fact_retur_cote, summed by o_fact_retur_tinta). o_fact_retur_tinta
-- reads them.
create function o_fact_retur_numara(pfact doc) returns void
language plpgsql as $$
declare
  f record;
begin
  if to_regclass('pg_temp.tmp_fact_retur_numarat') is null then
    create temp table tmp_fact_retur_numarat
      (data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, cant numeric, cant_stornata numeric,
       datorat numeric, datorat_stornat numeric, primary key (data_doc, tip_doc, nr_doc, scv))
      on commit drop;
    create temp table tmp_fact_retur_cote
      (data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv_tinta integer, data_doc_sursa date,
       tip_doc_sursa varchar(7), nr_doc_sursa varchar(15), scv_sursa integer, val numeric, val_tva numeric)
      on commit drop;
    create index on tmp_fact_retur_cote (data_doc, tip_doc, nr_doc, scv_tinta);
  else
    truncate tmp_fact_retur_numarat, tmp_fact_retur_cote;
  end if;
  for f in
    select b.data_doc, b.tip_doc, b.nr_doc, array_agg(distinct b.scv) as linii
      from (select distinct r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial
              from tmp_gen_fact_surse s
              join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (s.data_doc, s.tip_doc, s.nr_doc, s.scv)
             where r.cant < 0 and r.tip_doc_initial = r.tip_doc) r
     cross join lateral o_doc_poz_facturate_din(r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial,
                                                r.scv_initial) b
     group by b.data_doc, b.tip_doc, b.nr_doc
     order by b.data_doc, b.tip_doc, b.nr_doc
  loop
    insert into tmp_fact_retur_numarat
    select f.data_doc, f.tip_doc, f.nr_doc, q.scv, q.cant, q.cant_stornata, q.datorat, q.datorat_stornat
      from o_fact_stornare(f.data_doc, f.tip_doc, f.nr_doc, pfact.data_doc, pfact.tip_doc, pfact.nr_doc,
                           plinii => f.linii) q;
    insert into tmp_fact_retur_cote
    select f.data_doc, f.tip_doc, f.nr_doc, c.scv_tinta, c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa,
           c.scv_sursa, c.val * cardinality(c.linii), c.val_tva * cardinality(c.linii)
      from o_fact_discount_grupe(f.data_doc, f.tip_doc, f.nr_doc, true) c
     where c.scv_tinta = any (f.linii);
  end loop;
end $$;

-- A return's red invoice pfact just written: each of its lines crediting a
-- returned note line already invoiced is made worth exactly what the billed
-- line still owes for those goods (o_fact_retur_tinta, its own lines left
-- out), split in two lines where one cannot land on it to the cent (the
-- second names the same returned line); a line summing several returned
-- lines (doc_poz_surse) takes their sum at one price, not past it, nor any
-- returned line's part of it (o_doc_poz_parti) past what that line owes.
-- Reads the counts o_fact_retur_numara made for pfact before its lines were
-- written (o_gen_fact_scrie_pozitii).
create function o_fact_retur_exact(pfact doc) returns void
language plpgsql as $$
declare
  x record;
  vt numeric;
  vtinte numeric[];
  vcote numeric[];
  vi integer;
  vfara boolean;
  vn integer;
  l record;
begin
  for x in select p.*, exists (select from doc_poz_surse u
                                where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
                       as cumulata
             from doc_poz p
             join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
                               = (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial)
            where (p.data_doc, p.tip_doc, p.nr_doc) = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)
              and p.cant < 0 and coalesce(p.pret, 0) >= 0 and r.cant < 0 and r.tip_doc_initial = r.tip_doc
            order by p.scv
  loop
    vt := null;
    if x.cumulata then
      select array_agg(o_gen_fact_pret(t.datorat, t.moneda, t.curs, pfact.moneda, pfact.curs)
                       order by u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa),
             array_agg(u.cant order by u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa),
             bool_or(t.fara_tva)
        into vtinte, vcote, vfara
        from doc_poz_surse u
       cross join lateral o_fact_retur_tinta(u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa, -u.cant,
                                             pfact.data_doc, pfact.tip_doc, pfact.nr_doc) t
       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv);
      vt := (select sum(v) from unnest(vtinte) v);
      -- the one price: each returned line's part of the line (o_doc_poz_parti, as the check at commit counts
      -- it) never past what its billed line owes for it
      for vi in 1 .. 2 * coalesce(cardinality(vtinte), 0) + 1 loop
        exit when vt is null or vt <= 0
               or not exists (select from o_doc_poz_parti(x.cant, o_fact_credit_pret(-x.cant, vt, x.proc_tva, vfara,
                                                                                      false),
                                                          x.proc_tva, vcote) pp
                               where case when vfara then pp.val else pp.val_tva end > vtinte[pp.i]);
        vt := vt - 0.01;
      end loop;
      continue when vt is null
                 or (select count(*) from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv))
                    <> (select count(*) from doc_poz_surse u
                         cross join lateral o_fact_retur_tinta(u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa,
                                                               u.scv_sursa, -u.cant, pfact.data_doc, pfact.tip_doc,
                                                               pfact.nr_doc) t
                         where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv));
    else
      select o_gen_fact_pret(t.datorat, t.moneda, t.curs, pfact.moneda, pfact.curs), t.fara_tva into vt, vfara
        from o_fact_retur_tinta(x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial, x.cant,
                                pfact.data_doc, pfact.tip_doc, pfact.nr_doc) t;
      continue when vt is null;
    end if;
    vn := 0;
    -- (at the price the line was written at when it lands: the billed price, wherever the pieces take it)
    for l in select * from o_fact_credit_linii(-x.cant, vt, x.proc_tva, vfara, not x.cumulata, x.pret) loop
      vn := vn + 1;
      if vn = 1 then
        update doc_poz p set cant = -l.cant, pret = l.pret
         where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
           and (p.cant, p.pret) is distinct from (-l.cant, l.pret);
      else
        insert into doc_poz
        select r.*
          from doc_poz p
         cross join lateral jsonb_populate_record(null::doc_poz, to_jsonb(p)
                              || jsonb_build_object('scv', (select max(z.scv) + 1 from doc_poz z
                                                             where (z.data_doc, z.tip_doc, z.nr_doc)
                                                                   = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)),
                                                    'cant', -l.cant, 'pret', l.pret)) r
         where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv);
      end if;
    end loop;
  end loop;
end $$;
