-- The structure explosion: one recursive query behind the needs of an order,
-- the launch vouchers, the leaf list of the ante-calculation and the cost
-- tree.
--
-- A component's quantity per unit of the root is the parent's quantity times
-- the line's quantity divided by the parent's structure lot (produs.
-- lot_structura: the quantity of the product the structure is written for;
-- 1 when empty or 0), in exact decimals, never rounded on the way down.
--
-- The walk is path based, as the structures window's walk: an article that
-- comes back on the path from the root is a loop, and the explosion refuses
-- with the walk's text ("Bucla la articolul <a>"), so nothing is generated
-- from a looping structure. A sub-assembly used in several branches is
-- exploded in each of them. More than 100 levels are refused too.
--
-- With psemifabricat_frunza, a semi-finished component (articol.
-- da_nu_semifabricat) that is not the root stays a leaf: it is taken from
-- stock as it is and made by its own launch (the launch checks treat it so).
-- Without JIT: the planner's estimates of a recursive query are far above
-- what it reads, and compiling it costs more than running it. Without bitmap
-- scans: the article names' trigram index (gin) answers an equality too, and
-- the planner takes it for the components' look-up at a fraction of its
-- cost; each look-up then reads the trigrams the whole catalogue shares
-- (milliseconds per component where the primary key takes microseconds).
-- A quantity of a structure written for a lot of plot units, per unit of the
-- product (a lot of 1, 0 or none leaves it as it is, without a division).
create function o_productie_pe_lot(pcant numeric, plot numeric) returns numeric
language sql immutable as $$
  select case when coalesce(plot, 0) in (0, 1) then pcant else pcant / plot end
$$;

create function o_productie_explozie(pprodus text, pcant numeric, psemifabricat_frunza boolean)
returns table (root varchar, produs varchar, articol_component varchar, nivel integer,
               cantitate numeric, frunza boolean, cale bigint[])
language plpgsql stable set jit = off set enable_bitmapscan = off as $$
#variable_conflict use_column
declare
  r record;
begin
  if not exists (select from structura s where s.produs = pprodus) then
    raise exception using errcode = 'QR001', message = format('Produsul %s nu are structura.', pprodus);
  end if;
  return query
  with recursive t(produs, articol_component, nivel, cantitate, cale, articole, bucla, expandat) as (
    select s.produs, s.articol_component, 1,
           o_productie_pe_lot(pcant * s.cant, p.lot_structura),
           array[s.structura_id], array[s.produs::varchar, s.articol_component::varchar],
           s.articol_component = s.produs,
           s.articol_component <> s.produs
             and not (psemifabricat_frunza and coalesce(a.da_nu_semifabricat, false))
      from structura s
      join produs p on p.produs = s.produs
      left join articol a on a.articol = s.articol_component
     where s.produs = pprodus
    union all
    select s.produs, s.articol_component, t.nivel + 1,
           o_productie_pe_lot(t.cantitate * s.cant, p.lot_structura),
           t.cale || s.structura_id, t.articole || s.articol_component::varchar,
           s.articol_component = any (t.articole),
           not (s.articol_component = any (t.articole))
             and not (psemifabricat_frunza and coalesce(a.da_nu_semifabricat, false))
      from t
      join structura s on s.produs = t.articol_component
      join produs p on p.produs = s.produs
      left join articol a on a.articol = s.articol_component
     where t.expandat and t.nivel < 100
  )
  select pprodus::varchar, t.produs::varchar, t.articol_component::varchar, t.nivel, trim_scale(t.cantitate),
         not (t.expandat and exists (select from structura x where x.produs = t.articol_component)),
         t.cale
    from t
   where case when t.bucla then o_productie_bucla(t.articol_component)
              when t.nivel >= 100 and t.expandat
                   and exists (select from structura x where x.produs = t.articol_component)
                then o_productie_prea_adanc(t.articol_component)
              else true end;
end $$;

-- The refusals of the explosion, raised from inside its query.
create function o_productie_bucla(particol text) returns boolean
language plpgsql as $$
begin
  raise exception using errcode = 'QR001', message = 'Bucla la articolul ' || particol;
end $$;

create function o_productie_prea_adanc(particol text) returns boolean
language plpgsql as $$
begin
  raise exception using errcode = 'QR001',
    message = format('Structura are mai mult de 100 de niveluri: componentele articolului %s nu au fost parcurse.', particol);
end $$;

-- The leaves of a product's structure for pcant units, summed per article:
-- the materials it consumes.
create function o_productie_materiale(pprodus text, pcant numeric, psemifabricat_frunza boolean)
returns table (articol varchar, cantitate numeric)
language sql stable as $$
  select e.articol_component, sum(e.cantitate)
    from o_productie_explozie(pprodus, pcant, psemifabricat_frunza) e
   where e.frunza
   group by e.articol_component
$$;

-- The leaf rows of the exploded structure (ante-calculation): each leaf under
-- its immediate superior, with its quantity per p3 units of the product.
-- p2 = 1 keeps semi-finished components as leaves; any other value explodes
-- them down to their materials.
create function o_productie_gettree_leaf_all(pprodus text, p2 integer, p3 integer)
returns table (articol_component varchar, produs varchar, nivel varchar, cantitate numeric)
language sql stable as $$
  select e.articol_component, e.produs, e.nivel::varchar, e.cantitate
    from o_productie_explozie(pprodus, coalesce(p3, 1)::numeric, coalesce(p2, 1) = 1) e
   where e.frunza
   order by e.cale
$$;
