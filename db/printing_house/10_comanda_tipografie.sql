-- The printing house's side of the printing-house orders: this file belongs
-- to the printing house's own database (setting QIR_TIPOGRAFIE_DB, by
-- default "morvan"), not to ours; db/load.sh does not load it. The publisher
-- sends each validated order with o_comanda_tipografie_ins, which inserts it
-- or, for a code already received, replaces it.

create table if not exists comanda_tipografie_primita (
  com_int varchar(25) primary key,
  data_emitere date,
  articol varchar(300),
  producator varchar(200),
  redactor varchar(100),
  data_validare_redactor timestamp,
  redactor_sef varchar(100),
  data_validare_redactor_sef timestamp,
  supervisor varchar(100),
  data_validare_supervisor timestamp,
  tiraj integer,
  date_comanda jsonb not null,   -- every value sent, by its parameter name
  data_primire timestamp not null default localtimestamp
);

create or replace function o_comanda_tipografie_ins(
  pcomint text, pdataemitere date, particol text, pcodean text, pproctva float8, ppretvanzlei float8,
  ppretamanunt float8, pproducator text, pum text, pemitent text, pdataaparitie date, panaparitiecarte integer,
  pnrpaginicarte integer, pisbncarte text, pgrupaarticol text, predactor text, pdatavalidareredactor timestamp,
  predactorsef text, pdatavalidareredactorsef timestamp, psupervisor text, pdatavalidaresupervisor timestamp,
  pdanulucrarenoua boolean, pdanuurgenta boolean, pdanucip boolean, pdanubn boolean, pnrpagini text,
  ptiraj integer, ptermenaparitie text, pnrexgratuiteautor text, pnrexcumpautor text, pprocredexcumpautor float8,
  pnrexcumpinstitutie text, pprocredexcumpinstitutie float8, ppretcoperta float8, psemnarecoperta text,
  pdistributie text, pobs text, pformatcarte text, ptiphartie text, pformapredare text, ptipcoperta text)
returns boolean
language plpgsql as $$
begin
  insert into comanda_tipografie_primita as c (com_int, data_emitere, articol, producator, redactor,
      data_validare_redactor, redactor_sef, data_validare_redactor_sef, supervisor, data_validare_supervisor,
      tiraj, date_comanda)
  values (pcomint, pdataemitere, particol, pproducator, predactor, pdatavalidareredactor, predactorsef,
      pdatavalidareredactorsef, psupervisor, pdatavalidaresupervisor, ptiraj,
      jsonb_build_object('pcomint', pcomint, 'pdataemitere', pdataemitere, 'particol', particol,
        'pcodean', pcodean, 'pproctva', pproctva, 'ppretvanzlei', ppretvanzlei, 'ppretamanunt', ppretamanunt,
        'pproducator', pproducator, 'pum', pum, 'pemitent', pemitent, 'pdataaparitie', pdataaparitie,
        'panaparitiecarte', panaparitiecarte, 'pnrpaginicarte', pnrpaginicarte, 'pisbncarte', pisbncarte,
        'pgrupaarticol', pgrupaarticol, 'predactor', predactor, 'pdatavalidareredactor', pdatavalidareredactor,
        'predactorsef', predactorsef, 'pdatavalidareredactorsef', pdatavalidareredactorsef,
        'psupervisor', psupervisor, 'pdatavalidaresupervisor', pdatavalidaresupervisor,
        'pdanulucrarenoua', pdanulucrarenoua, 'pdanuurgenta', pdanuurgenta, 'pdanucip', pdanucip,
        'pdanubn', pdanubn, 'pnrpagini', pnrpagini, 'ptiraj', ptiraj, 'ptermenaparitie', ptermenaparitie,
        'pnrexgratuiteautor', pnrexgratuiteautor, 'pnrexcumpautor', pnrexcumpautor,
        'pprocredexcumpautor', pprocredexcumpautor, 'pnrexcumpinstitutie', pnrexcumpinstitutie,
        'pprocredexcumpinstitutie', pprocredexcumpinstitutie, 'ppretcoperta', ppretcoperta,
        'psemnarecoperta', psemnarecoperta, 'pdistributie', pdistributie, 'pobs', pobs,
        'pformatcarte', pformatcarte, 'ptiphartie', ptiphartie, 'pformapredare', pformapredare,
        'ptipcoperta', ptipcoperta))
  on conflict (com_int) do update
     set data_emitere = excluded.data_emitere, articol = excluded.articol, producator = excluded.producator,
         redactor = excluded.redactor, data_validare_redactor = excluded.data_validare_redactor,
         redactor_sef = excluded.redactor_sef, data_validare_redactor_sef = excluded.data_validare_redactor_sef,
         supervisor = excluded.supervisor, data_validare_supervisor = excluded.data_validare_supervisor,
         tiraj = excluded.tiraj, date_comanda = excluded.date_comanda, data_primire = localtimestamp;
  return true;
end $$;
