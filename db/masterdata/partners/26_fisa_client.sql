-- The client sheet of a partner: its invoices and their collections in date
-- order, each row in its invoice's currency, with the running balance of
-- that currency (amounts of different currencies are never added). o_fisa_client(ppartener) fills the rows of
-- the calling session; `fisa_client` shows the rows of the session that
-- reads it, so two operators never see each other's sheet.
create table fisa_client_sesiune (
  session_key text not null default qir_session_key(),
  rand integer not null,
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  moneda varchar(3),
  val_mon numeric(18,4),
  data_inc date,
  tip_doc_inc varchar(7),
  nr_doc_inc varchar(15),
  val_mon_inc numeric(18,4),
  data_sort date,
  sold numeric(18,4),
  sort_doc integer,
  primary key (session_key, rand)
);

create view fisa_client as
  select rand, data_doc, tip_doc, nr_doc, moneda, val_mon, data_inc, tip_doc_inc, nr_doc_inc, val_mon_inc,
         data_sort, sold, sort_doc
    from fisa_client_sesiune
   where session_key = qir_session_key();

-- Client invoices (FactCI, FactCE, FactINT) not cancelled, each followed by
-- the collections that settle it (doc_fin; a cancelled receipt settles
-- nothing) on their own dates, in the invoice's currency (a collection
-- settles val_com of the invoice's currency). The balance runs, currency by
-- currency, over invoice values less collected values. Returns the number of
-- rows.
create or replace function o_fisa_client(ppartener text) returns integer
language plpgsql as $$
declare
  nr integer;
begin
  delete from fisa_client_sesiune where session_key = qir_session_key();
  insert into fisa_client_sesiune (rand, data_doc, tip_doc, nr_doc, moneda, val_mon, data_inc, tip_doc_inc, nr_doc_inc,
                                   val_mon_inc, data_sort, sold, sort_doc)
  with facturi as (
    select d.data_doc, d.tip_doc, d.nr_doc, coalesce(nullif(btrim(d.moneda), ''), 'Lei')::varchar as moneda,
           d.val_mon::numeric as val_mon
      from doc d
     where d.partener = ppartener
       and d.tip_doc in ('FactCI', 'FactCE', 'FactINT')
       and d.data_anulare is null),
  randuri as (
    select f.data_doc, f.tip_doc, f.nr_doc, f.moneda, f.val_mon, null::date as data_inc, null::varchar as tip_doc_inc,
           null::varchar as nr_doc_inc, null::numeric as val_mon_inc, f.data_doc as data_sort, 1 as sort_doc
      from facturi f
    union all
    select f.data_doc, f.tip_doc, f.nr_doc, f.moneda, null, i.data_doc_fin, i.tip_doc_fin, i.nr_doc_fin,
           i.val_com::numeric, i.data_doc_fin, 2
      from facturi f
      join doc_fin i on i.data_doc_com = f.data_doc and i.tip_doc_com = f.tip_doc and i.nr_doc_com = f.nr_doc
     where not exists (select from doc x where x.data_doc = i.data_doc_fin and x.tip_doc = i.tip_doc_fin
                                          and x.nr_doc = i.nr_doc_fin and x.data_anulare is not null))
  select row_number() over w, data_doc, tip_doc, nr_doc, moneda, val_mon, data_inc, tip_doc_inc, nr_doc_inc,
         val_mon_inc, data_sort,
         sum(coalesce(val_mon, 0) - coalesce(val_mon_inc, 0)) over (partition by moneda order by data_sort, sort_doc,
                                                                     data_doc, tip_doc, nr_doc, nr_doc_inc
                                                                     rows between unbounded preceding and current row),
         sort_doc
    from randuri
  window w as (order by data_sort, sort_doc, data_doc, tip_doc, nr_doc, nr_doc_inc, moneda
               rows between unbounded preceding and current row);
  get diagnostics nr = row_count;
  return nr;
end $$;
