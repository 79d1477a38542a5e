-- The TECNET portal's invoice: the INVOIC message of the shared builder
-- (50_edi.sql) as one UTF-8 document. Read by the client as
--   select string_agg(o_gen_xml_tecnet_fact, '') from o_gen_xml_tecnet_fact(...)
-- so it returns one row (the order of several rows would not be kept).
-- Refusals: those of the builder (missing document, buyer without GLN).
create or replace function o_gen_xml_tecnet_fact(pdatadoc date, ptipdoc text, pnrdoc text)
returns setof text
language sql stable as $$
  select o_edi_invoic_text(pdatadoc, ptipdoc, pnrdoc, 'Document-Invoice', 'UTF-8')
$$;
