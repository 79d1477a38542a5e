-- What an article fills in a document line, the one answer for every road
-- that writes a line for an article: the editors' article pick and typed
-- article, every generation, import and copy that takes a line's columns
-- from its article, and the database itself for a line saved without a
-- revenue account (doc_poz_cont_venit_articol, db/documents/45_linie_articol.sql).
-- Each column is the line's column of the same name:
--   um, proc_tva, tip_tratare_tva, proc_tva_inclus   the unit and the VAT
--                              rate and treatment
--   conts_venit, conta_venit   the revenue account: the article's, else the
--                              sales account of its accounting group
--                              (gr_art_contare.conts_vanz, conta_vanz)
--   conts, conta               the expense account (the article's conts_chelt,
--                              conta_chelt)
--   gr_chelt_ven_postc, activitate, cod_caen, detaliu_articol, da_nu_avans
-- Null where the article has none; no row for an unknown article. A road
-- fills from it what its line does not have; a pick overwrites with each
-- value the article has.
create or replace function o_articol_linie_implicit(particol text)
returns table (um varchar, proc_tva numeric, tip_tratare_tva varchar, proc_tva_inclus numeric,
               conts_venit varchar, conta_venit varchar, conts varchar, conta varchar,
               gr_chelt_ven_postc varchar, activitate varchar, cod_caen varchar, detaliu_articol varchar,
               da_nu_avans boolean)
language sql stable as $$
  select a.um, a.proc_tva, a.tip_tratare_tva, a.proc_tva_inclus,
         coalesce(a.conts_venit, g.conts_vanz),
         case when a.conts_venit is not null then a.conta_venit when g.conts_vanz is not null then g.conta_vanz end,
         a.conts_chelt, case when a.conts_chelt is not null then a.conta_chelt end,
         a.gr_chelt_ven_postc, a.activitate, a.cod_caen, a.detaliu_articol, a.da_nu_avans
    from articol a
    left join gr_art_contare g on g.gr_art_contare = a.gr_art_contare and a.conts_venit is null
   where a.articol = particol
$$;
