-- What documents made from a client order hold of it.
--
-- A line of an order that documents were made from (its delivery notes,
-- invoices, production notes, reservation receipts, an order of the
-- unreserved products: the holders of the line, o_doc_detinatori) is not
-- deleted, nor is an order that a valid document holds: their lines would
-- name a line that no longer exists. The refusal names the holders. (A line
-- is not lowered below what was delivered of it either:
-- doc_poz_cmdc_sub_livrat.) A cancelled document holds nothing.
create function o_cmdc_poz_stergere() returns trigger
language plpgsql as $$
declare
  vcine text;
begin
  select string_agg(h.denumire, ', ' order by h.data_doc, h.tip_doc, h.nr_doc) into vcine
    from o_doc_detinatori(old.data_doc, old.tip_doc, old.nr_doc, old.scv) h;
  if vcine is not null then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) a comenzii nu se poate sterge: din ea s-au emis %s', old.scv, old.articol,
                       vcine),
      detail = format('%s %s din %s', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'));
  end if;
  return old;
end $$;

create trigger doc_poz_cmdc_stergere before delete on doc_poz
  for each row when (old.tip_doc = 'Cmd_C') execute function o_cmdc_poz_stergere();

create function o_cmdc_stergere() returns trigger
language plpgsql as $$
declare
  vcine text;
begin
  select string_agg(h.denumire, ', ' order by h.data_doc, h.tip_doc, h.nr_doc) into vcine
    from o_doc_detinatori(old.data_doc, old.tip_doc, old.nr_doc) h;
  if vcine is not null then
    raise exception using errcode = 'QR001',
      message = format('Comanda %s din %s nu se poate sterge: din ea s-au emis %s', old.nr_doc,
                       to_char(old.data_doc, 'DD.MM.YYYY'), vcine),
      detail = format('%s %s din %s', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'));
  end if;
  return old;
end $$;

-- (named after doc_stergere: an operated order is refused as operated first)
create trigger doc_stergere_cmdc before delete on doc
  for each row when (old.tip_doc = 'Cmd_C') execute function o_cmdc_stergere();

-- What moved to an order of the unreserved products is reserved and
-- delivered by that order: a reservation step of the base order (the order
-- operated by "Rezervare Stoc", or completed through the lot offer) never
-- leaves a line holding more than it has to hand out, its quantity less
-- what was delivered and what moved (o_cmdc_rezervare_linii). Refused,
-- naming the line and the order that took it over; called after the step's
-- discharge, in its transaction, so nothing of it stays.
create function o_cmdc_rezervare_mutata(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  r record;
begin
  select x.scv, x.articol, x.cant_mutata,
         (select string_agg(format('%s nr %s din %s', g.tip_doc, g.nr_doc, to_char(g.data_doc, 'DD.MM.YYYY')), ', '
                            order by g.data_doc, g.nr_doc)
            from doc g
           where g.tip_doc = 'Cmd_C' and g.data_anulare is null
             and exists (select from doc_poz q
                          where (q.data_doc, q.tip_doc, q.nr_doc) = (g.data_doc, g.tip_doc, g.nr_doc)
                            and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                                = (x.data_doc, x.tip_doc, x.nr_doc, x.scv))) as unde
    into r
    from view_cmdc_poz_rest x
    join o_cmdc_rezervare_linii(pdata_doc, ptip_doc, pnr_doc) k on k.scv = x.scv
   where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and x.cant_mutata > 0
     -- what the line holds, or took for its receipt, past what it has to hand out
     and k.luat - k.iesit > k.de_livrat
   order by x.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s): cantitatea %s a trecut in %s si se rezerva de acolo', r.scv, r.articol,
                       trim_scale(r.cant_mutata), r.unde),
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
end $$;
