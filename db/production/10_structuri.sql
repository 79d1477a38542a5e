-- Product structures (bills of materials): the products that have a
-- structure and the component lines of each. A component may itself be a
-- product with a structure. The operator and the time of a new row are
-- stamped here, whatever the client sends.

create table produs (
  produs varchar(300) primary key references articol on update cascade,
  um varchar(5) not null references um on update cascade,
  data_ordin_modif date,
  nr_ord_modif varchar(15),
  revizie varchar(7),
  lot_structura numeric(20,6),
  loc varchar(25) references loc on update cascade,
  proc_profit numeric(12,6),
  proc_adaos numeric(12,6),
  emitent varchar(100) not null default qir_emitent(),
  data_timp_crt timestamp not null default localtimestamp(0)
);

create table structura (
  structura_id bigint generated always as identity primary key,
  produs varchar(300) not null references produs on update cascade,
  scv integer,
  articol_component varchar(300) not null references articol on update cascade,
  cant numeric(20,6) not null,
  um varchar(5) not null references um on update cascade,
  pret_preliminat numeric(20,6),
  emitent varchar(100) not null default qir_emitent()
);
create index structura_produs on structura (produs, scv, articol_component);
create index structura_component on structura (articol_component);

-- The creator and creation time are the session's; an update keeps them.
create or replace function produs_stamp() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    new.emitent := coalesce(qir_emitent(), new.emitent);
    new.data_timp_crt := localtimestamp(0);
  else
    new.emitent := old.emitent;
    new.data_timp_crt := old.data_timp_crt;
  end if;
  return new;
end $$;
create trigger produs_stamp before insert or update on produs
  for each row execute function produs_stamp();

create or replace function structura_stamp() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    new.emitent := coalesce(qir_emitent(), new.emitent);
  else
    new.emitent := old.emitent;
  end if;
  return new;
end $$;
create trigger structura_stamp before insert or update on structura
  for each row execute function structura_stamp();

-- A component line consumes a positive quantity of another article: a
-- quantity of 0 or below, or the product as its own component, would turn
-- the consumption into an entry (a negative voucher line puts goods into
-- stock). Refused on every write, whichever window or import makes it.
create or replace function structura_verif() returns trigger
language plpgsql as $$
begin
  if new.articol_component = new.produs then
    raise exception using errcode = 'QR001',
      message = format('Produsul %s nu poate fi propria componenta', new.produs);
  end if;
  if new.cant is null or new.cant <= 0 then
    raise exception using errcode = 'QR001',
      message = format('Cantitatea componentei %s a produsului %s trebuie sa fie mai mare decat 0 (%s)',
                       new.articol_component, new.produs, coalesce(trim_scale(new.cant)::text, 'necompletata')),
      hint = 'Completati o cantitate pozitiva';
  end if;
  return new;
end $$;
create trigger structura_verif before insert or update on structura
  for each row execute function structura_verif();

-- Copies the structure of psursa onto pdestinatie: the destination becomes a
-- product (with its article's unit) when it is not one yet, and receives every
-- line of the source, numbered as in the source. A destination that already
-- has components is refused, so that nothing is mixed or lost.
create or replace function o_productie_copiaza_produs(psursa text, pdestinatie text, pemitent text)
returns text
language plpgsql as $$
declare
  n integer;
begin
  if coalesce(psursa, '') = '' or coalesce(pdestinatie, '') = '' then
    raise exception using errcode = 'QR001', message = 'Alegeti produsul sursa si produsul destinatie!';
  end if;
  if psursa = pdestinatie then
    raise exception using errcode = 'QR001',
      message = format('Produsul sursa si produsul destinatie sunt acelasi: %s', psursa);
  end if;
  if not exists (select from structura where produs = psursa) then
    raise exception using errcode = 'QR001', message = format('Produsul %s nu are structura.', psursa);
  end if;
  if exists (select from structura where produs = pdestinatie) then
    raise exception using errcode = 'QR001',
      message = format('Produsul %s are deja structura; stergeti-o inainte de copiere.', pdestinatie);
  end if;
  if not exists (select from produs where produs = pdestinatie) then
    if not exists (select from articol where articol = pdestinatie) then
      raise exception using errcode = 'QR001', message = format('Articolul %s nu exista.', pdestinatie);
    end if;
    insert into produs (produs, um, loc, lot_structura, proc_profit, proc_adaos, emitent)
    select pdestinatie, a.um, p.loc, p.lot_structura, p.proc_profit, p.proc_adaos, pemitent
      from articol a, produs p
     where a.articol = pdestinatie and p.produs = psursa;
  end if;
  insert into structura (produs, scv, articol_component, cant, um, pret_preliminat, emitent)
  select pdestinatie, scv, articol_component, cant, um, pret_preliminat, pemitent
    from structura where produs = psursa
   order by scv, articol_component, structura_id;
  get diagnostics n = row_count;
  return format('Au fost copiate %s componente.', n);
end $$;
