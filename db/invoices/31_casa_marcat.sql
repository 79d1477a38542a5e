-- Points of sale: the workstation's cash register and the program that
-- writes its files (BON.txt for 'ASID', casa.txt for 'DATPRINT', 'FPRINT',
-- 'FPRINT2', 'FPRINT3'). A workstation is known by pos_id, its network
-- (MAC) address "AA-BB-CC-DD-EE-FF".
create table if not exists pos (
  pos varchar(7) primary key,
  tip_casa_marcat varchar(15),
  da_nu_sertar boolean not null default false,
  pos_id varchar(50) unique,
  admin_password text,
  magazie varchar(5),
  loc_default varchar(25),
  com_int_default varchar(25),
  program_casa text,
  comanda_executie varchar(100),
  director_date varchar(100),
  da_nu_confirmare_emitent boolean not null default false,
  discontinued boolean not null default false
);

-- Removes the receipt collection of an invoice: its B_CasaF documents and
-- their links (the collected totals follow through the links' triggers).
-- The printed-receipt mark (data_inchidere) stays.
create or replace function o_client_sterg_bcasaf(pdata_doc date, ptip_doc text, pnr_doc text)
returns void language plpgsql as $$
declare
  r record;
begin
  for r in delete from doc_fin
            where data_doc_com = pdata_doc and tip_doc_com = ptip_doc and nr_doc_com = pnr_doc
              and tip_doc_fin = 'B_CasaF'
           returning data_doc_fin, nr_doc_fin
  loop
    delete from doc d
     where d.data_doc = r.data_doc_fin and d.tip_doc = 'B_CasaF' and d.nr_doc = r.nr_doc_fin
       and not exists (select 1 from doc_fin f where f.data_doc_fin = d.data_doc and f.tip_doc_fin = d.tip_doc
                                                 and f.nr_doc_fin = d.nr_doc);
  end loop;
end $$;
