-- What the couriers with a web service of their own (UrgentCurier,
-- NemoExpres, Memex) need besides the consignment-note tables: the text
-- that describes a document's articles, and the log of the Memex messages.

-- The articles of a document in line order, each once, by its short name
-- (its code when it has none), joined with ", ": the content description of
-- a parcel. Empty for a document without lines.
create or replace function o_awb_articole_concatenat(pdatadoc date, ptipdoc text, pnrdoc text, out varticol text)
language sql stable as $$
  select coalesce(string_agg(x.den, ', ' order by x.prima), '')
    from (select coalesce(nullif(trim(a.den_scurta), ''), p.articol) as den, min(p.scv) as prima
            from doc_poz p left join articol a on a.articol = p.articol
           where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc and p.articol is not null
           group by 1) x
$$;

-- Every message exchanged with Memex ("Request" before it goes, "Response"
-- when one arrives), the account's password masked by the client.
create table log_soap_memex (
  id bigint generated always as identity primary key,
  data_log timestamp not null default localtimestamp(0),
  actiune text not null constraint log_soap_memex_actiune check (actiune in ('Request', 'Response')),
  xml text
);
