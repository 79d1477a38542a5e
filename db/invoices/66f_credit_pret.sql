-- The price search of a credit line: the price at which a quantity is
-- worth exactly what the client owes for it (o_fact_credit_pret: the door),
-- else two lines that together are (o_fact_credit_doua_linii,
-- o_fact_credit_linii). Read by the return's red invoice and the red copy.

-- pk pieces written as two credit lines, pk - pk2 and pk2 pieces, worth
-- together exactly ptinta in what the client owes (with VAT; without it when
-- pfara_tva): the split piece near its share, a cent up or down at each of
-- pincercari tries, the rest at a price of at most pzecimale decimals; no
-- row when none lands.
create function o_fact_credit_doua_linii(pk numeric, ptinta numeric, pproc_tva numeric, pfara_tva boolean,
                                         pk2 numeric, pincercari integer, pzecimale integer)
returns table (cant numeric, pret numeric)
language plpgsql immutable as $$
#variable_conflict use_variable
declare
  vfel text := case when pfara_tva then 'Taxare Inversa' end;
  vk1 numeric := pk - pk2;
  vp numeric;
  vp2 numeric;
  vv2 numeric;
  vd integer;
begin
  for vd in select g from generate_series(0, pincercari) g loop
    vv2 := round(ptinta * pk2 / pk / (1 + case when pfara_tva then 0 else coalesce(pproc_tva, 0) / 100 end), 2)
           + (case when vd % 2 = 0 then 1 else -1 end) * ((vd + 1) / 2) * 0.01;
    continue when vv2 <= 0;
    vp2 := round(vv2 / pk2, 6);
    continue when o_fact_poz_datorat(vfel, pk2, vp2, pproc_tva) >= ptinta;
    vp := o_fact_credit_pret(vk1, ptinta - o_fact_poz_datorat(vfel, pk2, vp2, pproc_tva), pproc_tva, pfara_tva,
                             true, null, pzecimale);
    if vp is not null then
      cant := vk1; pret := vp;
      return next;
      cant := pk2; pret := vp2;
      return next;
      return;
    end if;
  end loop;
end $$;

-- The credit lines of pk pieces worth exactly ptinta in what the client owes
-- (with VAT at pproc_tva; without it, pfara_tva, on a reverse-charge
-- invoice), each line's value and VAT rounded as an invoice's lines are: one
-- line (cant, pret: positive) when a price of at most 4 decimals gives it,
-- the price ppret first (the billed line's own: a line nothing changed is
-- credited at the price it was billed at), then the plainest (cents, then
-- 3, then 4 decimals), so that a line on paper shows a price with which its
-- quantity gives its value; else, psplit, the last piece (half of a single
-- piece) split off at a price of its own so that the two land on it
-- exactly, the rest at ppret where that leaves the piece something to take,
-- else at a price of at most 4 decimals; else (no plain price lands) one
-- line at 6 decimals, else split so; else the one line at the highest
-- price not past it.
create function o_fact_credit_linii(pk numeric, ptinta numeric, pproc_tva numeric, pfara_tva boolean,
                                    psplit boolean default true, ppret numeric default null)
returns table (cant numeric, pret numeric)
language plpgsql immutable as $$
#variable_conflict use_variable
declare
  vfel text := case when pfara_tva then 'Taxare Inversa' end;
  vk2 numeric;
  vk1 numeric;
  vp numeric;
  vp2 numeric;
begin
  if coalesce(pk, 0) <= 0 or ptinta is null then
    return;
  end if;
  if ptinta <= 0 then
    cant := pk; pret := 0;
    return next;
    return;
  end if;
  vp := o_fact_credit_pret(pk, ptinta, pproc_tva, pfara_tva, true, ppret, 4);
  if vp is not null then
    cant := pk; pret := vp;
    return next;
    return;
  end if;
  if psplit then
    vk2 := case when pk > 1 then 1 else round(pk / 2, 6) end;
    vk1 := pk - vk2;
    if vk1 > 0 and vk2 > 0 and ppret is not null and ppret >= 0
       and o_fact_poz_datorat(vfel, vk1, abs(ppret), pproc_tva) < ptinta then
      -- the pieces but the last at the billed price, the last what is left
      vp2 := o_fact_credit_pret(vk2, ptinta - o_fact_poz_datorat(vfel, vk1, abs(ppret), pproc_tva), pproc_tva,
                                pfara_tva, true, null, 4);
      if vp2 is not null then
        cant := vk1; pret := abs(ppret);
        return next;
        cant := vk2; pret := vp2;
        return next;
        return;
      end if;
    end if;
    -- the rest at a price of at most 4 decimals: only where a step of its last decimal moves their value by
    -- no more than a cent (at most 100 pieces), a few tries of the split piece
    if vk1 > 0 and vk2 > 0 and vk1 <= 100 then
      return query select * from o_fact_credit_doua_linii(pk, ptinta, pproc_tva, pfara_tva, vk2, 10, 4);
      if found then
        return;
      end if;
    end if;
  end if;
  -- no plain price lands: one line at 6 decimals, else split so
  vp := o_fact_credit_pret(pk, ptinta, pproc_tva, pfara_tva, true, null, 6);
  if vp is not null then
    cant := pk; pret := vp;
    return next;
    return;
  end if;
  if psplit and vk1 > 0 and vk2 > 0 then
    return query select * from o_fact_credit_doua_linii(pk, ptinta, pproc_tva, pfara_tva, vk2, 40, 6);
    if found then
      return;
    end if;
  end if;
  cant := pk; pret := coalesce(vp, o_fact_credit_pret(pk, ptinta, pproc_tva, pfara_tva, false));
  return next;
end $$;

-- The price at which pk pieces are worth exactly ptinta in what the client
-- owes (pexact): ppret when it is, else the plainest, of at most pzecimale
-- decimals; null when none is. Not pexact: the highest price (6 decimals)
-- at which they are worth no more than it.
create function o_fact_credit_pret(pk numeric, ptinta numeric, pproc_tva numeric, pfara_tva boolean, pexact boolean,
                                   ppret numeric default null, pzecimale integer default 6)
returns numeric
language plpgsql immutable as $$
declare
  vfel text := case when pfara_tva then 'Taxare Inversa' end;
  vval numeric := ptinta / (1 + case when pfara_tva then 0 else coalesce(pproc_tva, 0) / 100 end);
  vzec integer := case when pexact then least(greatest(coalesce(pzecimale, 6), 2), 6) else 6 end;
  vscala numeric := power(10::numeric, vzec);
  vp numeric;
  vlo bigint := 0;
  vhi bigint;
  vmid bigint;
begin
  foreach vp in array array[abs(ppret), round(vval / pk, 2), round(vval / pk, 2) - 0.01,
                            round(vval / pk, 2) + 0.01, round(vval / pk, 3), round(vval / pk, 4),
                            round(vval / pk, 6)] loop
    if vp >= 0 and (vp = abs(ppret) or vp = round(vp, vzec)) and o_fact_poz_datorat(vfel, pk, vp, pproc_tva) = ptinta then
      return vp;
    end if;
  end loop;
  if pexact and vzec < 6 and pk > 100 then
    -- a step of the last decimal moves the value of so many pieces by more than a cent: only a price above
    -- lands on it
    return null;
  end if;
  -- the lowest price (in units of the last decimal) worth at least ptinta: vhi, searched near the price
  -- without VAT a piece first (a landing price is within a few cents' worth of it), else from 0
  vlo := greatest(floor(vval / pk * vscala) - ceil(0.02 / pk * vscala) - 1, 0);
  vhi := ceil(vval / pk * vscala) + ceil(0.02 / pk * vscala) + 1;
  if not (vlo = 0 or o_fact_poz_datorat(vfel, pk, vlo / vscala, pproc_tva) < ptinta)
     or o_fact_poz_datorat(vfel, pk, vhi / vscala, pproc_tva) < ptinta then
    vlo := 0;
    vhi := ceil((ptinta / pk) * vscala) + 1;
  end if;
  while vhi - vlo > 1 loop
    vmid := (vlo + vhi) / 2;
    if o_fact_poz_datorat(vfel, pk, vmid / vscala, pproc_tva) >= ptinta then
      vhi := vmid;
    else
      vlo := vmid;
    end if;
  end loop;
  if o_fact_poz_datorat(vfel, pk, vhi / vscala, pproc_tva) = ptinta then
    return round(vhi / vscala, vzec);
  end if;
  if pexact then
    return null;
  end if;
  return round(vlo / vscala, vzec);
end $$;
