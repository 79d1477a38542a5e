-- Classes of the cost-tracking objects (obiect_urm_chelt.tip_obiect_urm_chelt),
-- each with a tariff and its currency. Every change of a class records who
-- made it and when, whatever the client sends.

create table if not exists tip_obiect_urm_chelt (
  tip_obiect_urm_chelt text primary key,
  den_tip_obiect_urm_chekt text,
  tarif numeric(20,6),
  moneda varchar(3),
  emitent_ultima_modif text,
  data_ultima_modif timestamp,
  discontinued boolean not null default false
);

create or replace function o_tip_obiect_urm_chelt_modif() returns trigger
language plpgsql as $$
begin
  new.emitent_ultima_modif := coalesce(qir_emitent(), new.emitent_ultima_modif);
  new.data_ultima_modif := localtimestamp;
  return new;
end $$;

drop trigger if exists tip_obiect_urm_chelt_modif on tip_obiect_urm_chelt;
create trigger tip_obiect_urm_chelt_modif before insert or update on tip_obiect_urm_chelt
  for each row execute function o_tip_obiect_urm_chelt_modif();
