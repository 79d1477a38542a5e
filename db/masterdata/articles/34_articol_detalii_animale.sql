-- Animal details of an article (one animal per article: sex, category,
-- warehouses, birth and exit). Copied with the article by the card's copy.
create table articol_detalii_animale (
  articol varchar(300) primary key references articol on update cascade on delete cascade,
  sex varchar(1) not null,
  categorie varchar(1000) not null,
  magazie_sursa varchar(5),
  magazie_curenta varchar(5),
  data_nastere date,
  data_iesire date,
  tip_ies_mif varchar(30),
  explicatie text,
  informatii_generale text
);
