-- Detail lists of an article (cost types, components, extra EAN codes,
-- packing per lot, book authors, printing orders) and the small code lists
-- they choose from. Every detail row goes with its article (renamed along,
-- deleted with it). Dealer types and languages are kept elsewhere
-- (tip_dealer, articol_tip_dealer, lang, articol_lang).

-- Production cost types and their share of an article's cost.
create table tip_chelt_pr (
  tip_chelt_pr varchar(15) primary key,
  discontinued boolean not null default false
);
create trigger tip_chelt_pr_folosit before delete on tip_chelt_pr
  for each row execute function o_cod_folosit_refuz('tip_chelt_pr', 'articol_chelt_pr', 'tip_chelt_pr');

create table articol_chelt_pr (
  articol varchar(300) not null references articol on update cascade on delete cascade,
  tip_chelt_pr varchar(15) not null references tip_chelt_pr on update cascade,
  proc_chelt_pr numeric(12,6),
  constraint articol_chelt_pr_pkey primary key (articol, tip_chelt_pr)
);

-- Components of a composite article, numbered by scv.
create table articol_component (
  articol varchar(300) not null references articol on update cascade on delete cascade,
  scv integer not null,
  articol_component varchar(300) not null references articol on update cascade,
  cant numeric(20,6) not null,
  constraint articol_component_pkey primary key (articol, scv)
);

-- A GTIN (EAN-8, UPC-A, EAN-13, GTIN-14): digits only, the last one the check
-- digit: weights 3 and 1 alternate from the right, the sum with the check
-- digit is a multiple of 10.
create or replace function o_cod_ean_valid(pcod text) returns boolean
language sql immutable parallel safe as $$
  select pcod ~ '^([0-9]{8}|[0-9]{12,14})$'
     and (select sum(substr(reverse(pcod), i, 1)::int * case when i % 2 = 0 then 3 else 1 end) % 10 = 0
            from generate_series(1, length(pcod)) as i)
$$;

-- Extra EAN codes of an article.
create table articol_cod_ean (
  articol varchar(300) not null references articol on update cascade on delete cascade,
  cod_ean varchar(50) not null,
  detalii_cod_ean text,
  constraint articol_cod_ean_pkey primary key (articol, cod_ean),
  constraint articol_cod_ean_cifra_control check (o_cod_ean_valid(cod_ean))
);

-- Packing of an article per lot: the box, the pallet, the packaging
-- weights and the logistics sheet.
create table articol_baxare (
  articol varchar(300) not null references articol on update cascade on delete cascade,
  lot varchar(50) not null,
  greutate_neta_box numeric(20,6), greutate_bruta_box numeric(20,6), lungime_cm_box numeric(20,6),
  adancime_cm_box numeric(20,6), inaltime_cm_box numeric(20,6), volum_box numeric(20,6), uv_box numeric(20,6),
  cod_ean_box text,
  box_pe_rand_palet numeric(20,6), randuri_pe_palet numeric(20,6), uv_pe_strat_palet numeric(20,6),
  uv_pe_palet numeric(20,6), box_pe_palet numeric(20,6), indicativ_h_strat_palet text,
  inaltime_h_palet numeric(20,6), volum_mc_palet numeric(20,6), masa_bruta_palet numeric(20,6),
  greutate_sticla numeric(20,6), greutate_aluminiu numeric(20,6), greutate_lemn numeric(20,6),
  greutate_metal numeric(20,6), greutate_plastic numeric(20,6), greutate_pet numeric(20,6),
  greutate_carton numeric(20,6), pet numeric(20,6),
  palet_lung numeric(20,6), palet_lat numeric(20,6), palet_h numeric(20,6), palet_volum numeric(20,6),
  palet_gross numeric(20,6), package_type text,
  lung_mm numeric(20,6), lat_mm numeric(20,6), h_mm numeric(20,6), volum_ml numeric(20,6),
  net_weight_in_kg numeric(20,6), gross_weight_in_kg numeric(20,6),
  box_lung numeric(20,6), box_lat numeric(20,6), box_h numeric(20,6), box_net numeric(20,6),
  box_gross numeric(20,6), cases_layer numeric(20,6), layers_pallet numeric(20,6), casse_palet numeric(20,6),
  units_palet numeric(20,6), composite numeric(20,6), cork numeric(20,6),
  constraint articol_baxare_pkey primary key (articol, lot)
);

-- Animal categories (a tree by name), exit types and sexes of the animal details.
create table categorie (
  categorie varchar(1000) primary key,
  categorie_sup varchar(1000) references categorie on update cascade
);
create table tip_ies_mif (
  tip_ies_mif varchar(30) primary key,
  discontinued boolean not null default false
);
create table sex (
  sex varchar(1) primary key
);
create trigger categorie_folosit before delete on categorie
  for each row execute function o_cod_folosit_refuz('categorie', 'articol_detalii_animale', 'categorie');
create trigger tip_ies_mif_folosit before delete on tip_ies_mif
  for each row execute function o_cod_folosit_refuz('tip_ies_mif', 'articol_detalii_animale', 'tip_ies_mif');

-- Authors of a book and their rights; the rules of calculation are read only.
create table drepturi_autor_reguli_calcul (
  regula_calcul varchar(10) primary key,
  detalii_regula_calcul_drepturi_autor text,
  discontinued boolean not null default false
);
create table articol_autor_carte (
  articol varchar(300) not null references articol on update cascade on delete cascade,
  autor_carte varchar(100) not null references partener on update cascade,
  drept_autor_pe_carte numeric(20,4),
  proc_drept_autor_pret_net numeric(12,6),
  tip_plata varchar(50),
  obs text,
  avans_autor numeric(20,4),
  proc_deducere_editor numeric(12,6),
  moneda varchar(3) not null,
  regula_calcul varchar(10) not null references drepturi_autor_reguli_calcul on update cascade,
  tiraj_contractat integer,
  constraint articol_autor_carte_pkey primary key (articol, autor_carte)
);
