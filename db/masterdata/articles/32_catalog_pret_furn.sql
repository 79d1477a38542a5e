-- Supplier catalogues: one row per supplier and supplier's article code.
-- New articles can be taken over from here into articol.
create table catalog_pret_furn (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  cod_art text not null,
  articol varchar(300) not null,
  articol_romana varchar(300),
  detaliu_articol varchar(100),
  detaliu_articol_romana varchar(100),
  um varchar(5),
  grupa_articol varchar(30),
  greutate_neta numeric(20,6),
  greutate_bruta numeric(20,6),
  pret numeric(20,6),
  moneda varchar(3) references moneda on update cascade,
  producator varchar(100),
  discount numeric(12,6),
  cod_bare varchar(48),
  tip_cod_bare varchar(10),
  primary key (partener, cod_art)
);
create index catalog_pret_furn_cod_art on catalog_pret_furn (cod_art);

-- Creates the article of the catalogue row with code pcodart. Does nothing
-- (and answers false) when the code is empty, unknown, or already the code
-- of an article, or when an article of that name exists: a cancelled pick or
-- a second call is harmless. When several suppliers list the code, the row
-- of the first supplier by name is taken. The entry price is the catalogue
-- price less its discount, in lei or in the row's currency. The supplier's
-- group is kept only when it is one of our article groups (grupa_articol).
create or replace function o_import_articol_din_catalog(pcodart text) returns boolean
language plpgsql as $$
declare
  c catalog_pret_furn%rowtype;
  vnume text;
  vpret numeric;
  vlei boolean;
  vcod_bare text;
begin
  if pcodart is null or btrim(pcodart) = '' then
    return false;
  end if;
  if exists (select from articol where cod_art = pcodart) then
    return false;
  end if;
  select * into c from catalog_pret_furn where cod_art = pcodart order by partener limit 1;
  if not found then
    return false;
  end if;
  vnume := coalesce(nullif(btrim(c.articol_romana), ''), c.articol);
  if exists (select from articol where articol = vnume) then
    return false;
  end if;
  vpret := round(c.pret * (100 - coalesce(c.discount, 0)) / 100, 6);
  vlei := c.moneda is null or upper(c.moneda) in ('RON', 'LEI');
  vcod_bare := nullif(btrim(c.cod_bare), '');
  if vcod_bare is not null
     and exists (select from articol where cod_bare = vcod_bare or cod_bare_um_coresp = vcod_bare) then
    vcod_bare := null;  -- a code already used by another article is not copied
  end if;
  insert into articol (articol, cod_art, detaliu_articol, um, grupa_articol, greutate_neta, greutate_bruta,
                       producator, cod_bare, moneda, pret_intrare_lei, pret_intrare_mon, emitent, data_import)
  values (vnume, c.cod_art, coalesce(c.detaliu_articol_romana, c.detaliu_articol), coalesce(c.um, 'BUC'),
          (select g.grupa_articol from grupa_articol g where g.grupa_articol = c.grupa_articol),
          c.greutate_neta, c.greutate_bruta, c.producator, vcod_bare,
          case when vlei then null else c.moneda end,
          case when vlei then vpret end, case when vlei then null else vpret end,
          qir_emitent(), localtimestamp(0));
  return true;
end $$;
