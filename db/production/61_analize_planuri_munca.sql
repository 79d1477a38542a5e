-- The work-plan analysis: the operations of the work plans whose period
-- (realised dates where recorded, else the proposed ones) meets the report
-- period (o_data_list()). One row per operation of an order line: the
-- line's article and lot, the operation with its activity, the workplace,
-- the employees assigned to it and where it stands.
create view view_analiza_planuri_de_munca as
with per as (select o_data_list() as dl),
op as (
  select u.*, coalesce(u.data_incep_realizat, u.data_incep_propus) as incep,
         coalesce(u.data_sf_realizat, u.data_sf_propus, u.data_incep_realizat, u.data_incep_propus) as sf
    from up_plan u
)
select op.data_doc, op.nr_doc, p.articol, p.lot, op.operatie, op.activitate::varchar as detaliu_operatie,
       op.cod_locm::varchar as loc,
       (select string_agg(btrim(coalesce(a.nume, '') || ' ' || coalesce(a.prenume, '')), ', ' order by a.nume, a.prenume)
          from up_plan_angajat x join angajat a on a.marca = x.marca
         where (x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.activitate, x.operatie)
             = (op.data_doc, op.tip_doc, op.nr_doc, op.scv, op.activitate, op.operatie))::varchar as emitent,
       case when op.data_sf_realizat is not null then 'Realizat'
            when op.data_incep_realizat is not null then 'In executie'
            else 'Planificat' end::varchar as rol_win,
       op.incep as data_incep, op.sf as data_sf, op.scv, op.scv_operatie as scv_component, op.tip_doc
  from per, op
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (op.data_doc, op.tip_doc, op.nr_doc, op.scv)
 where op.incep <= (per.dl).data_sf and op.sf >= (per.dl).data_incep;
