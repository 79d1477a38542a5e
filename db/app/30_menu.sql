-- Tree menu of the modules, translated menu labels, menu rights per operator
-- and the print templates offered by the template chooser.

-- Menu items per application; the item's text is also its identifier.
create table menuqir (
    menuqir     text not null,
    aplicatie   text not null,
    menuqir_sup text,            -- parent item, null for a top item
    scv         integer,         -- order among siblings
    constraint menuqir_pk primary key (menuqir, aplicatie),
    constraint menuqir_sup_fk foreign key (menuqir_sup, aplicatie)
        references menuqir (menuqir, aplicatie) deferrable initially deferred
);
create index menuqir_sup_ix on menuqir (aplicatie, menuqir_sup);

-- Labels of the menu items in the other languages.
create table menuqir_lang (
    menuqir      text not null,
    aplicatie    text not null,
    lang         varchar(15) not null,
    menuqir_lang text,
    constraint menuqir_lang_pk primary key (menuqir, aplicatie, lang),
    constraint menuqir_lang_menuqir_fk foreign key (menuqir, aplicatie)
        references menuqir (menuqir, aplicatie) on update cascade on delete cascade
);

-- The menu items each operator may use.
create table emitent_menuqir (
    emitent   varchar(100) not null,
    aplicatie text not null,
    menuqir   text not null,
    constraint emitent_menuqir_pk primary key (emitent, aplicatie, menuqir),
    constraint emitent_menuqir_menuqir_fk foreign key (menuqir, aplicatie)
        references menuqir (menuqir, aplicatie) on update cascade on delete cascade
);
create index emitent_menuqir_menuqir_ix on emitent_menuqir (emitent, menuqir);

-- Print templates: each printable document kind (or print purpose) may have
-- several; the chooser lists the active ones of a kind, for lei or for
-- foreign-currency documents. Two templates may share a display name.
create table raport_tipizate (
    id_raport_tipizate    integer generated always as identity primary key,
    tipizat               text not null,     -- template group: FactCI, AVZ_C, NIR, BC, PVD ...
    raport                text,              -- locally printed report project
    den_raport            text,              -- display name
    da_nu_valuta          boolean not null default false,
    r_java_service        text,              -- report name on the report web service
    da_nu_r_java_service  boolean not null default false,
    da_nu_email           boolean not null default false,
    da_nu_traducere       boolean not null default false,
    discontinued          boolean not null default false,
    cod_tipizat           text,
    producator_tipizat    text,
    lot_producator        text,
    baza_legala           text,
    data_ins              date default current_date
);
create index raport_tipizate_tipizat_ix on raport_tipizate (tipizat, da_nu_valuta);
