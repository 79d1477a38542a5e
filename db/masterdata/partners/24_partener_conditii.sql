-- A partner's commercial terms: the volume-commission classes the card
-- picks, the commission scale by days of late payment, and the audit of the
-- partner's turnover history (the row that decides VAT at collection).

create table comis_volum_vinz_client (
  comis_volum_vinz_client varchar(25) primary key,
  proc_comis numeric(18,6) constraint comis_volum_proc_comis_pozitiv check (proc_comis >= 0),
  discontinued boolean not null default false
);
create trigger comis_volum_vinz_client_cod_fara_spatii before insert or update on comis_volum_vinz_client
  for each row execute function o_cod_fara_spatii('comis_volum_vinz_client');

create table comis_nr_zile_int (
  nr_zile_int integer primary key constraint comis_nr_zile_int_pozitiv check (nr_zile_int >= 0),
  proc_comis numeric(18,6) constraint comis_nr_zile_proc_comis_pozitiv check (proc_comis >= 0),
  discontinued boolean not null default false
);

-- Every insert, change and deletion of a partner's turnover row writes one
-- row of actiuni_baza_date in the same statement: a refused change leaves
-- no audit row, a failed audit undoes the change. The note is the partner,
-- the date, the VAT-at-collection flag and the turnover, cut to 50
-- characters; the operator and the operator's work point come from the session.
create or replace function partener_cifra_afaceri_audit() returns trigger
language plpgsql as $$
declare
  r record;
  act text;
begin
  if tg_op = 'DELETE' then
    r := old;
    act := 'stergere in partener_cifra_afaceri';
  else
    r := new;
    act := 'adaugare/modificare in partener_cifra_afaceri';
  end if;
  insert into actiuni_baza_date (actiune, emitent, eu_punct_lucru, obs)
  values (act::varchar(50), qir_emitent(),
          (select e.eu_punct_lucru from emitent e where e.emitent = qir_emitent()),
          (coalesce(r.partener, '') || ' ' || coalesce(to_char(r.data_schimbare_plafon, 'DD.MM.YYYY'), '') || ' '
           || case when r.da_nu_tva_la_incasare then 'True' else 'False' end || ' '
           || coalesce(r.cifra_afaceri::text, ''))::varchar(50));
  return null;
end $$;

create trigger partener_cifra_afaceri_audit after insert or update or delete on partener_cifra_afaceri
  for each row execute function partener_cifra_afaceri_audit();

-- An insolvency note carries whoever wrote or last changed it, and when.
create or replace function clienti_nesolvabili_stamp() returns trigger
language plpgsql as $$
begin
  new.emitent := coalesce(qir_emitent(), new.emitent);
  new.data_ins := current_date;
  return new;
end $$;

create trigger clienti_nesolvabili_stamp before insert or update on clienti_nesolvabili
  for each row execute function clienti_nesolvabili_stamp();
