-- The price floor of a client invoice line.
--
-- An article may have a minimum sale price (articol.pret_minim_ofertare, in
-- lei). A line of a client invoice (FactCI) that sells it (quantity above 0)
-- at a price under that floor, the price taken into lei at the invoice's
-- rate (4 decimals, half to even), is refused unless the session's operator
-- has the right to the price policy (emitent.da_nu_acces_la_politica_pret).
-- Lines that reduce the invoice (returns, discount and rebate lines, quantity
-- 0 or below) are not priced by the floor. A session without an operator
-- (loads, maintenance) is not checked.
--
-- Only a change that can lower the price is checked: a new line, or a
-- changed price, quantity, article or rate-bearing document of a line.
--
-- Refusal (QR001):
--   "Pretul articolului <articol> este sub pretul minim de vanzare (<minim> lei)! Nu aveti dreptul sa vindeti sub pretul minim."

create or replace function o_doc_poz_pret_minim() returns trigger
language plpgsql as $$
declare
  vminim numeric;
  vcurs numeric;
  vdrept boolean;
begin
  if new.tip_doc <> 'FactCI' or coalesce(new.cant, 0) <= 0 or new.pret is null or qir_emitent() is null then
    return new;
  end if;
  if tg_op = 'UPDATE' and new.pret is not distinct from old.pret and new.cant is not distinct from old.cant
     and new.articol is not distinct from old.articol then
    return new;
  end if;
  select a.pret_minim_ofertare into vminim from articol a where a.articol = new.articol;
  if coalesce(vminim, 0) <= 0 then
    return new;
  end if;
  select case when coalesce(d.moneda, 'Lei') = 'Lei' then 1 else coalesce(d.curs, 1) end into vcurs
    from doc d where d.data_doc = new.data_doc and d.tip_doc = new.tip_doc and d.nr_doc = new.nr_doc;
  if o_round_half_even(new.pret * coalesce(vcurs, 1), 4) >= vminim then
    return new;
  end if;
  select e.da_nu_acces_la_politica_pret into vdrept from emitent e where e.emitent = qir_emitent();
  if coalesce(vdrept, false) then
    return new;
  end if;
  raise exception using errcode = 'QR001',
    message = format('Pretul articolului %s este sub pretul minim de vanzare (%s lei)! '
                     'Nu aveti dreptul sa vindeti sub pretul minim.', new.articol, trim_scale(vminim)),
    hint = 'Un operator cu drept de acces la politica de pret poate vinde sub pretul minim',
    detail = format('pret %s, curs %s, operator %s', new.pret, vcurs, qir_emitent());
end $$;

-- (fired only for a priced sale line of a client invoice, and on an update
-- only when its price, quantity or article changes: other lines pay nothing)
drop trigger if exists doc_poz_pret_minim on doc_poz;
drop trigger if exists doc_poz_pret_minim_modif on doc_poz;
create trigger doc_poz_pret_minim before insert on doc_poz
  for each row when (new.tip_doc = 'FactCI' and new.cant > 0 and new.pret is not null)
  execute function o_doc_poz_pret_minim();
create trigger doc_poz_pret_minim_modif before update on doc_poz
  for each row
  when (new.tip_doc = 'FactCI' and new.cant > 0 and new.pret is not null
        and (old.pret, old.cant, old.articol) is distinct from (new.pret, new.cant, new.articol))
  execute function o_doc_poz_pret_minim();
