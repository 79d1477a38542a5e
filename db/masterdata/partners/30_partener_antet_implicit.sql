-- What a partner fills in a document's header, the one answer for every
-- road that writes one: the editors' partner pick (invoice, export invoice,
-- delivery note, client order) reads it through their area's service, every
-- generation that writes a header for a partner calls it, and a client
-- invoice saved without a receivable account or due date takes them from it
-- (doc_factura_antet_partener, db/invoices/22_factura_scadenta.sql).
--
--   moneda      the partner's default currency, else the one the header has
--               (pmoneda), else lei; with pmoneda_fixa the header's stands
--               (a saved document keeps its currency)
--   curs        1 in lei, else the rate of that currency at pdata_doc (null
--               when the table has none)
--   conts_doc.. the posting rule of the kind in that currency (conts_doc,
--               conts_doc_tva, conts_gar, conts_gar_tva and the journal),
--               the receivable account replaced by the partner's own in that
--               currency on a collectable kind (part_mon_conta.conts_client),
--               the payable one on a payable kind (conts_furn); the kind's
--               journal with its rule (none without a rule)
--   data_scadenta  pdata_doc plus the partner's term (null without a term)
--   banca, cont_banca  its default bank account (null without one)
--   the delegate, transport, penalty, delivery mode and agent defaults as
--   the partner row has them (null where it has none).
-- Null everywhere but the currency, rate and rule accounts for an unknown
-- partner.
create or replace function o_partener_antet_implicit(ppartener text, ptip_doc text, pdata_doc date,
                                                     pmoneda text default null, pmoneda_fixa boolean default false)
returns table (moneda varchar, curs numeric, conts_doc varchar, conta_doc varchar, conts_doc_tva varchar,
               conta_doc_tva varchar, conts_gar varchar, conta_gar varchar, conts_gar_tva varchar,
               conta_gar_tva varchar, jurnal varchar, data_scadenta date, banca varchar, cont_banca varchar,
               delegat_nume varchar, delegat_ci_serie varchar, delegat_ci_nr varchar, delegat_ci_eliberat varchar,
               transport_mijloc varchar, transport_nr varchar, proc_penaliz_intirziere numeric,
               mod_livrare_marfa varchar, comisionar varchar)
language plpgsql stable as $$
#variable_conflict use_column
declare
  p record;
  t record;
  r record;
  c record;
  b record;
  vmoneda varchar;
begin
  select * into p from partener x where x.partener = ppartener;
  select * into t from tip_doc x where x.tip_doc = ptip_doc;
  vmoneda := case when pmoneda_fixa then coalesce(nullif(pmoneda, ''), 'Lei')
                  else coalesce(nullif(p.moneda_default, ''), nullif(pmoneda, ''), 'Lei') end;
  select x.* into r from regula_contare x where x.tip_doc = ptip_doc and x.moneda = vmoneda;
  select x.* into c from part_mon_conta x where x.partener = ppartener and x.moneda = vmoneda;
  select x.banca, x.cont_banca into b from partener_banca x
   where x.partener = ppartener and x.da_nu_implicit
   order by x.banca, x.cont_banca limit 1;
  moneda := vmoneda;
  curs := case when vmoneda = 'Lei' then 1
               else (select k.curs_bnr from curs k where k.moneda = vmoneda and k.data_curs = pdata_doc) end;
  conts_doc := r.conts_doc;
  conta_doc := r.conta_doc;
  if coalesce(t.urm_incasare, false) and c.conts_client is not null then
    conts_doc := c.conts_client;
    conta_doc := c.conta_client;
  elsif coalesce(t.urm_plata, false) and c.conts_furn is not null then
    conts_doc := c.conts_furn;
    conta_doc := c.conta_furn;
  end if;
  conts_doc_tva := r.conts_doc_tva;
  conta_doc_tva := r.conta_doc_tva;
  conts_gar := r.conts_gar;
  conta_gar := r.conta_gar;
  conts_gar_tva := r.conts_gar_tva;
  conta_gar_tva := r.conta_gar_tva;
  jurnal := case when r.tip_doc is not null then t.jurnal end;
  data_scadenta := pdata_doc + p.nr_zile_scadenta_default;
  banca := b.banca;
  cont_banca := b.cont_banca;
  delegat_nume := p.delegat_nume_default;
  delegat_ci_serie := p.delegat_ci_serie_default;
  delegat_ci_nr := p.delegat_ci_nr_default;
  delegat_ci_eliberat := p.delegat_ci_elib_default;
  transport_mijloc := p.transport_mijloc_default;
  transport_nr := p.transport_nr_default;
  proc_penaliz_intirziere := p.proc_penaliz_intirziere_default;
  mod_livrare_marfa := p.mod_livrare_marfa_default;
  comisionar := p.comisionar_default;
  return next;
end $$;
