-- The lot offer. o_stoc_scad_oferta_stoc fills, on the calling session, the
-- temporary tables the offer window reads and edits:
--   tmp_cerereoperare  the remaining request of every stock line whose
--                      remainder is more than 0.001 either way;
--   tmp_ofertafifo     one row per (line, lot) of the proposal
--                      (o_stoc_propunere), cant_propusa editable.
-- Leftovers of an offer that was not closed are dropped first, so one offer
-- is open per session at a time. o_stoc_scad_oferta discharges from the
-- accepted rows. The columns have the widths of the doc_poz columns they
-- come from (lot text, quantities numeric(20,6)).
create function o_stoc_scad_oferta_stoc_intern(pdata_doc date, ptip_doc text, pnr_doc text, paceeasi_zi boolean)
returns void
language plpgsql set jit = off as $$
declare
  d doc;
begin
  -- the lots as they are once the orders whose closing has come gave back
  -- what they no longer need (o_cmdc_inchideri_ajunse, db/orders)
  perform o_cmdc_inchideri_ajunse(pdata_doc, ptip_doc, pnr_doc);
  select * into d from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  if not found then
    raise exception using errcode = 'QR001', message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  -- a document without lines has nothing to offer (its empty offer would
  -- be accepted as a discharge)
  if not exists (select from doc_poz p where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001', message = 'Documentul nu are pozitii, nu se opereaza in stoc',
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  -- the lots are those of now: a red/black pair made on the previous offer
  -- is no longer in the way (o_stoc_scad_oferta)
  perform set_config('qir.oferta_rosu_negru', '', false);
  if to_regclass('pg_temp.tmp_ofertafifo') is not null then
    drop table pg_temp.tmp_ofertafifo;
  end if;
  if to_regclass('pg_temp.tmp_cerereoperare') is not null then
    drop table pg_temp.tmp_cerereoperare;
  end if;
  create temp table tmp_cerereoperare (
    data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, articol varchar(300), cant numeric(20,6)
  );
  insert into tmp_cerereoperare
  select pdata_doc, ptip_doc, pnr_doc, c.scv, c.articol, c.cant
    from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c where abs(c.cant) > 0.001 order by c.scv;

  create temp table tmp_ofertafifo (
    data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, articol varchar(300),
    pret_e numeric(20,6), cant_necesar numeric(20,6), cant_sold numeric(20,6), pret numeric(20,6),
    cant_propusa numeric(20,6), cant_de_restituit numeric(20,6),
    data_doc_i date, tip_doc_i varchar(7), nr_doc_i varchar(15), scv_i integer, data_doc_initial date,
    magazie_sursa varchar(5), lot text, data_expirare date, detaliu_articol varchar(100),
    scv_sortare integer, cant_sold_dest numeric(20,6), partener varchar(100), conts varchar(7), conta varchar(25)
  );
  insert into tmp_ofertafifo
  select pdata_doc, ptip_doc, pnr_doc, p.scv, p.articol, p.pret_e, p.cant_necesar, p.cant_sold,
         case when (p.data_doc_i, p.tip_doc_i, p.nr_doc_i) = (pdata_doc, ptip_doc, pnr_doc) and p.cant_propusa < 0
                then o_stoc_pret_retur(pdata_doc, ptip_doc, pnr_doc, p.scv) else l.pret end,
         p.cant_propusa, case when p.cant_propusa < 0 then -p.cant_propusa else 0 end,
         p.data_doc_i, p.tip_doc_i, p.nr_doc_i, p.scv_i, coalesce(l.data_doc_initial, l.data_doc),
         p.magazie_sursa, l.lot, l.data_expirare, l.detaliu_articol, p.scv_sortare,
         -- the destination's balance only where there is a destination (an
         -- invoice or a voucher has none: no look-up per candidate lot)
         case when d.magazie_dest is null then 0
              -- (a client order sees what the line holds there: its reservation count)
              when d.tip_doc = 'Cmd_C'
                then coalesce((select r.tinut from o_cmdc_rezervare_linii(pdata_doc, ptip_doc, pnr_doc, p.scv) r), 0)
              -- (a needs document sees what it holds there itself)
              else (select coalesce(sum(m.cant_sold), 0)
                      from o_stoc_loturi(p.articol, array[d.magazie_dest],
                                         case when o_stoc_tip_rezervare(d.tip_doc) then d.data_doc end,
                                         case when o_stoc_tip_rezervare(d.tip_doc) then d.tip_doc end,
                                         case when o_stoc_tip_rezervare(d.tip_doc) then d.nr_doc end) m) end,
         ld.partener, l.conts, l.conta
    from o_stoc_propunere(pdata_doc, ptip_doc, pnr_doc, paceeasi_zi) p
    left join doc_poz l on l.data_doc = p.data_doc_i and l.tip_doc = p.tip_doc_i
                       and l.nr_doc = p.nr_doc_i and l.scv = p.scv_i
    left join doc ld on ld.data_doc = l.data_doc and ld.tip_doc = l.tip_doc and ld.nr_doc = l.nr_doc
   where p.scv in (select c.scv from tmp_cerereoperare c);
end $$;

create function o_stoc_scad_oferta_stoc(data_doc date, tip_doc text, nr_doc text)
returns void language sql as $$ select o_stoc_scad_oferta_stoc_intern($1, $2, $3, false) $$;

-- Same-day variant: the lots entered on the document's own date come first.
create function o_stoc_scad_oferta_stoc_aceeasi_zi(data_doc date, tip_doc text, nr_doc text)
returns void language sql as $$ select o_stoc_scad_oferta_stoc_intern($1, $2, $3, true) $$;

-- Discharges the document of the session's offer from the rows whose
-- cant_propusa is not 0. Each proposal is checked again, under the lot's
-- lock, against the balance of this moment (0.0001 tolerance; a proposal
-- within the tolerance takes the whole balance and no more); a line never
-- takes more than its remainder, and a return goes back only to the line's
-- own origin (its origin line, that line's lots, or the return line itself;
-- a return naming an exit line only to that line's lots).
-- The header is stamped the way the window stamps it. An offer that takes
-- nothing (every proposal 0, or nothing left to take) writes nothing, the
-- stamp included, and answers false: the window says so.
--
-- Refusals: QR001 (stock short, quantities, foreign return lots, a return past what
--   the exit line it names took out) and
--   QR002 "Propunerea pentru pozitia <scv> (<articol>) nu mai este disponibila ..."
--   a proposal made on a lot balance that other documents took since, while
--   the article's lots still hold what the line asks: the operator opens the
--   offer again, which proposes from the stock of now.
create function o_stoc_scad_oferta() returns boolean
language plpgsql set jit = off as $$
declare
  k record;
  r record;
  d doc;
  vsold numeric;
  vcant numeric;
  vrest numeric;
  vrez record;
  vresturi jsonb := '{}';
  vluate integer := 0;
begin
  if to_regclass('pg_temp.tmp_ofertafifo') is null then
    raise exception using errcode = 'QR001', message = 'Oferta de stoc nu este pregatita';
  end if;
  select distinct o.data_doc, o.tip_doc, o.nr_doc into k from pg_temp.tmp_ofertafifo o limit 1;
  if not found then
    return false;
  end if;
  -- an offer whose lots a red/black pair entered again is read again first
  -- (o_gen_generare_nir_rosu_negru_din_oferta_stoc)
  if coalesce(current_setting('qir.oferta_rosu_negru', true), '') <> '' then
    raise exception using errcode = 'QR001',
      message = 'Loturile ofertei au fost reintroduse prin NIR rosu-negru: deschideti din nou oferta de stoc!',
      detail = current_setting('qir.oferta_rosu_negru', true);
  end if;
  perform set_config('qir.stoc_operare', 'da', true);
  d := o_stoc_antet_verificat(k.data_doc, k.tip_doc, k.nr_doc);
  select * into vrez from o_stoc_rezervare_a(k.data_doc, k.tip_doc, k.nr_doc);
  -- lock every lot of the offer, in the discharge's order (by article, then key)
  perform 1 from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) in
         (select o.data_doc_i, o.tip_doc_i, o.nr_doc_i, o.scv_i from pg_temp.tmp_ofertafifo o
           where coalesce(o.cant_propusa, 0) <> 0)
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  -- a line never gets more than its remainder
  for r in
    select o.scv, min(o.articol) as articol, sum(o.cant_propusa) as propus, min(c.cant) as rest
      from pg_temp.tmp_ofertafifo o
      left join o_stoc_cerere(k.data_doc, k.tip_doc, k.nr_doc) c on c.scv = o.scv
     where coalesce(o.cant_propusa, 0) <> 0
     group by o.scv order by o.scv
  loop
    if r.rest is null or (r.rest >= 0 and (r.propus < 0 or r.propus - r.rest > 0.0001))
       or (r.rest < 0 and (r.propus > 0 or r.rest - r.propus > 0.0001)) then
      raise exception using errcode = 'QR001', message = 'Cantitate propusa  > cantitate ceruta la ' || r.articol;
    end if;
    -- what the line still asks, as o_stoc_cerere counts it (a client
    -- order's line: what its reservation still has to receive), less what
    -- this offer takes for it below
    vresturi := vresturi || jsonb_build_object(r.scv::text, r.rest);
  end loop;
  for r in
    select o.* from pg_temp.tmp_ofertafifo o
     where coalesce(o.cant_propusa, 0) <> 0 order by o.scv, o.scv_sortare
  loop
    if r.nr_doc_i is null then
      raise exception using errcode = 'QR001', message = 'Stoc insuficient la pozitia ' || r.scv;
    end if;
    vcant := r.cant_propusa;
    -- what the line still asks (a take within the tolerance never goes past it)
    vrest := coalesce((vresturi ->> r.scv::text)::numeric, 0);
    if vcant > 0 then
      vcant := least(vcant, greatest(vrest, 0));
    else
      vcant := greatest(vcant, least(vrest, 0));
    end if;
    if vcant > 0 then
      vsold := o_stoc_lot_sold(r.data_doc_i, r.tip_doc_i, r.nr_doc_i, r.scv_i);
      if vcant - vsold > 0.0001 then
        -- the lot held more when the offer was made: a stale proposal, unless
        -- the article's lots no longer hold what the line asks either
        if r.cant_sold - vsold > 0.0001
           and (select coalesce(sum(l.cant_sold), 0)
                  from o_stoc_loturi(r.articol, array(select o_stoc_magazii(d.magazie_sursa)),
                                     vrez.data_doc, vrez.tip_doc, vrez.nr_doc) l
                 where l.cant_sold > 0) - greatest(vrest, 0) >= -0.0001 then
          raise exception using errcode = 'QR002',
            message = format('Propunerea pentru pozitia %s (%s) nu mai este disponibila: lotul %s %s/%s a fost '
                             'luat intre timp de alte documente (mai are %s). Deschideti din nou oferta de stoc!',
                             r.scv, r.articol, r.tip_doc_i, r.nr_doc_i, r.scv_i, trim_scale(greatest(vsold, 0))),
            hint = 'Oferta deschisa din nou propune din stocul de acum',
            detail = format('propus %s, sold la propunere %s, sold acum %s', r.cant_propusa, r.cant_sold, vsold);
        end if;
        raise exception using errcode = 'QR001', message = 'Stoc insuficient la pozitia ' || r.scv;
      end if;
      vcant := least(vcant, vsold);
      if not exists (select from view_stoc_lot l
                      where l.data_doc = r.data_doc_i and l.tip_doc = r.tip_doc_i and l.nr_doc = r.nr_doc_i
                        and l.scv = r.scv_i and l.articol = r.articol
                        and l.magazie_sursa in (select o_stoc_magazii(d.magazie_sursa))
                        -- another document's reserved lot is not offered
                        and o_stoc_lot_liber(l.tip_doc, l.data_doc_baza, l.tip_doc_baza, l.nr_doc_baza,
                                             vrez.data_doc, vrez.tip_doc, vrez.nr_doc)) then
        raise exception using errcode = 'QR001', message = 'Stoc insuficient la pozitia ' || r.scv;
      end if;
      -- a line bound to its origin lot takes from that lot only
      if exists (select from doc_poz q
                  where q.data_doc = k.data_doc and q.tip_doc = k.tip_doc and q.nr_doc = k.nr_doc and q.scv = r.scv
                    and o_stoc_lot_legat(k.tip_doc, q.articol, q.data_doc_initial, q.tip_doc_initial,
                                         q.nr_doc_initial, q.scv_initial)
                    and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                        <> (r.data_doc_i, r.tip_doc_i, r.nr_doc_i, r.scv_i)) then
        raise exception using errcode = 'QR001',
          message = 'Lotul propus la pozitia ' || r.scv || ' nu este lotul din care provine pozitia';
      end if;
    elsif vcant < 0 and not exists (select from doc_poz q
                       where q.data_doc = k.data_doc and q.tip_doc = k.tip_doc and q.nr_doc = k.nr_doc and q.scv = r.scv
                         -- (a line naming an exit line goes back only to that line's lots)
                         and (((r.data_doc_i, r.tip_doc_i, r.nr_doc_i, r.scv_i) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
                               and not o_stoc_origine_iesire(q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial,
                                                             q.scv_initial))
                           or ((r.data_doc_i, r.tip_doc_i, r.nr_doc_i, r.scv_i)
                               = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                               and not o_stoc_origine_iesire(q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial,
                                                             q.scv_initial))
                           or exists (select from doc_poz_stoc s
                                       where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
                                             = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                                         and (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
                                             = (r.data_doc_i, r.tip_doc_i, r.nr_doc_i, r.scv_i)))) then
      raise exception using errcode = 'QR001', message = 'Lotul propus la pozitia ' || r.scv || ' nu este lotul din care provine pozitia';
    end if;
    if vcant <> 0 then
      perform o_stoc_leaga(k.data_doc, k.tip_doc, k.nr_doc, r.scv, r.data_doc_i, r.tip_doc_i, r.nr_doc_i, r.scv_i, vcant);
      vresturi := vresturi || jsonb_build_object(r.scv::text, vrest - vcant);
      vluate := vluate + 1;
    end if;
  end loop;
  -- nothing taken: nothing written, the header as it was
  if vluate = 0 then
    perform set_config('qir.stoc_operare', '', true);
    return false;
  end if;
  -- a return naming an exit line gives each lot of that line back no more
  -- than the line took from it (with what other returns naming it gave back)
  select q.scv, q.articol, q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial into r
    from doc_poz q
    join doc_poz_stoc s on (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
                       and s.cant < 0
   where (q.data_doc, q.tip_doc, q.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc) and q.cant < 0
     and o_stoc_origine_iesire(q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
     and coalesce((select o.cant from doc_poz_stoc o
                    where (o.data_doc_e, o.tip_doc_e, o.nr_doc_e, o.scv_e)
                          = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                      and (o.data_doc_i, o.tip_doc_i, o.nr_doc_i, o.scv_i)
                          = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)), 0)
         + (select sum(x.cant) from doc_poz_stoc x
              join doc_poz y on (y.data_doc, y.tip_doc, y.nr_doc, y.scv) = (x.data_doc_e, x.tip_doc_e, x.nr_doc_e, x.scv_e)
             where (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
               and x.cant < 0
               and (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial, y.scv_initial)
                   = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)) < 0
   order by q.scv limit 1;
  if found then
    perform o_stoc_retur_fara_iesire(r.scv, r.articol, r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial);
  end if;
  perform o_stoc_verifica_loturi(k.data_doc, k.tip_doc, k.nr_doc);
  perform o_stoc_stampila(k.data_doc, k.tip_doc, k.nr_doc);
  perform set_config('qir.stoc_operare', '', true);
  return true;
end $$;
