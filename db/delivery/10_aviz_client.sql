-- Client delivery notes (kind "AVZ_C"): the discharge of a note from stock.
-- Refusals follow db/ERRORS.md. Lock order as every stock writer
-- (db/stock/20_stoc_scad.sql): the header, then its lines, then the lots.

-- What a note's lines ask that the stock discharge itself does not check:
--  * a line with a chosen lot takes goods of that lot from the note's
--    warehouse (or those under it): a lot that the warehouse does not hold
--    is refused;
--  * a custody note returns (negative lines) at most what was lent to the
--    partner of that article on operated custody notes, less what came back.
create function o_aviz_verifica_pozitii(pdatadoc date, ptipdoc text, pnrdoc text) returns void
language plpgsql stable as $$
declare
  d doc;
  vmag varchar[];
  r record;
begin
  select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  select array_agg(m) into vmag from o_stoc_magazii(d.magazie_sursa) m;
  select p.scv, p.articol, p.lot into r
    from doc_poz p
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
     and p.cant > 0 and coalesce(p.lot, '') <> ''
     and not exists (select from o_stoc_loturi(p.articol, vmag) l
                       join doc_poz e on e.data_doc = l.data_doc and e.tip_doc = l.tip_doc
                                     and e.nr_doc = l.nr_doc and e.scv = l.scv
                      where e.lot = p.lot)
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Lotul %s nu se afla in magazia %s (pozitia %s, %s)', r.lot, d.magazie_sursa, r.scv, r.articol),
      detail = format('%s %s din %s', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  if d.tip_doc_fel is distinct from 'Custodie' then
    return;
  end if;
  select p.scv, p.articol into r
    from (select p.articol, min(p.scv) as scv, -sum(p.cant) as retur
            from doc_poz p
           where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc and p.cant < 0
           group by p.articol) p
   where p.retur > coalesce((select sum(x.cant)
                                from doc o join doc_poz x on x.data_doc = o.data_doc and x.tip_doc = o.tip_doc
                                                         and x.nr_doc = o.nr_doc
                               where o.tip_doc = 'AVZ_C' and o.tip_doc_fel = 'Custodie' and o.data_stoc is not null
                                 and o.partener is not distinct from d.partener and x.articol = p.articol
                                 and (o.data_doc, o.tip_doc, o.nr_doc) <> (pdatadoc, ptipdoc, pnrdoc)), 0)
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Cantitatea returnata din custodie depaseste cantitatea data in custodie (pozitia %s, %s)', r.scv, r.articol),
      detail = format('%s %s din %s', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
end $$;

-- The delivery note's discharge: the lines' checks above, then the stock
-- discharge of every document (FIFO over the lots of the warehouse set),
-- answering with a text. A note that cannot be operated (already operated,
-- cancelled, without a warehouse) gets the reason as the answer; real
-- errors are raised.
create function o_stoc_scad_aviz(pdatadoc date, ptipdoc text, pnrdoc text, pemitent text) returns text
language plpgsql as $$
declare
  d doc;
begin
  -- the header first (lock order), as the discharge takes it
  d := o_doc_antet(pdatadoc, ptipdoc, pnrdoc, true);
  if d.data_anulare is not null then
    return 'Document anulat, nu se opereaza in stoc';
  elsif coalesce(d.magazie_sursa, '') = '' then
    return 'Magazie necompletata, nu se opereaza in stoc';
  elsif d.data_stoc is not null and d.da_nu_scazut_total_stoc then
    return 'Document operat total in stoc';
  end if;
  perform o_aviz_verifica_pozitii(pdatadoc, ptipdoc, pnrdoc);
  perform o_stoc_scad_intern(pdatadoc, ptipdoc, pnrdoc, false);
  return 'S-a operat scaderea stocului';
end $$;
