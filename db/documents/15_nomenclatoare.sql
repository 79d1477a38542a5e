-- References from documents to the master tables.
--
-- Every code a document or a line names must exist in its master table; a
-- master row in use cannot be deleted (no action: the delete fails with
-- 23503), and a renamed code follows into the documents (on update cascade,
-- as every master code list of db/masterdata allows renames). Accounts are
-- referenced by the pair (conts, conta). A null code (or a pair with a null
-- half) is not checked.

alter table doc
  add constraint doc_partener_fk foreign key (partener) references partener on update cascade,
  add constraint doc_destinatar_fk foreign key (destinatar) references partener on update cascade,
  add constraint doc_deb_cred_fk foreign key (deb_cred) references partener on update cascade,
  add constraint doc_operator_fk foreign key (operator) references emitent on update cascade,
  add constraint doc_cine_preda_fk foreign key (cine_preda) references emitent on update cascade,
  add constraint doc_cine_primeste_fk foreign key (cine_primeste) references emitent on update cascade,
  add constraint doc_cine_a_validat_fk foreign key (cine_a_validat_contabil_4_ochi) references emitent on update cascade,
  add constraint doc_moneda_fk foreign key (moneda) references moneda on update cascade,
  add constraint doc_moneda_ref_fk foreign key (moneda_ref) references moneda on update cascade,
  add constraint doc_banca_fk foreign key (banca) references banca on update cascade,
  add constraint doc_eu_banca_fk foreign key (banca_eu, cont_banca_eu) references eu_banca on update cascade,
  add constraint doc_casa_fk foreign key (casa) references casa on update cascade,
  add constraint doc_loc_fk foreign key (loc) references loc on update cascade,
  add constraint doc_com_int_fk foreign key (com_int) references com_int on update cascade,
  add constraint doc_gr_chelt_ven_postc_fk foreign key (gr_chelt_ven_postc) references gr_chelt_ven_postc on update cascade,
  add constraint doc_sursa_finantare_fk foreign key (sursa_finantare) references sursa_finantare on update cascade,
  add constraint doc_jurnal_fk foreign key (jurnal) references jurnal on update cascade,
  add constraint doc_tip_jurnal_c_fk foreign key (tip_jurnal_c) references tip_jurnal_c on update cascade,
  add constraint doc_cont_doc_fk foreign key (conts_doc, conta_doc) references conta on update cascade,
  add constraint doc_cont_doc_tva_fk foreign key (conts_doc_tva, conta_doc_tva) references conta on update cascade,
  add constraint doc_cont_gar_fk foreign key (conts_gar, conta_gar) references conta on update cascade,
  add constraint doc_cont_gar_tva_fk foreign key (conts_gar_tva, conta_gar_tva) references conta on update cascade,
  add constraint doc_cont_gar_coresp_fk foreign key (conts_gar_coresp, conta_gar_coresp) references conta on update cascade,
  add constraint doc_cont_avans_fk foreign key (conts_avans, conta_avans) references conta on update cascade,
  add constraint doc_cont_avans_tva_fk foreign key (conts_avans_tva, conta_avans_tva) references conta on update cascade,
  add constraint doc_cont_acciza_fk foreign key (conts_acciza, conta_acciza) references conta on update cascade,
  add constraint doc_cont_direct_coresp_fk foreign key (conts_direct_coresp, conta_direct_coresp) references conta on update cascade;

alter table doc_poz
  add constraint doc_poz_articol_fk foreign key (articol) references articol on update cascade,
  add constraint doc_poz_furnizor_fk foreign key (furnizor) references partener on update cascade,
  add constraint doc_poz_cine_confirma_fk foreign key (cine_confirma) references emitent on update cascade,
  add constraint doc_poz_magazie_fk foreign key (magazie) references magazie on update cascade,
  add constraint doc_poz_mon_furn_fk foreign key (mon_furn) references moneda on update cascade,
  add constraint doc_poz_loc_fk foreign key (loc) references loc on update cascade,
  add constraint doc_poz_com_int_fk foreign key (com_int) references com_int on update cascade,
  add constraint doc_poz_gr_chelt_ven_postc_fk foreign key (gr_chelt_ven_postc) references gr_chelt_ven_postc on update cascade,
  add constraint doc_poz_cont_fk foreign key (conts, conta) references conta on update cascade,
  add constraint doc_poz_cont_venit_fk foreign key (conts_venit, conta_venit) references conta on update cascade;

alter table doc_dimin
  add constraint doc_dimin_emitent_fk foreign key (emitent) references emitent on update cascade,
  add constraint doc_dimin_cont_dif_curs_fk foreign key (conts_dif_curs, conta_dif_curs) references conta on update cascade;

-- A master code's deletion checks its documents by these indexes (articol:
-- doc_poz_articol of the stock area; partener: doc_partener).
create index doc_poz_com_int on doc_poz (com_int) where com_int is not null;
create index doc_com_int on doc (com_int) where com_int is not null;

-- The warehouse a number series belongs to.
alter table tip_doc_serie
  add constraint tip_doc_serie_magazie_fk foreign key (magazie) references magazie on update cascade;
