-- The e-invoice: what the national format needs beyond the invoice itself.
-- The XML is built by the client (invoices/EFactura); the database keeps
-- the county of the own company (ISO 3166-2, "RO-BV") and, per unit of
-- measure, its UN/ECE recommendation 20 code when it differs from the
-- client's default mapping.
alter table eu add column if not exists cod_iso_judet varchar(6);
alter table um add column if not exists cod_um_ue varchar(3);
