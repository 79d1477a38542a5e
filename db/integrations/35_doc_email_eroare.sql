-- The mails of a document: a mail the server did not take is logged with its
-- reason and does not count as sent.
alter table doc_email add column if not exists eroare_transmitere text;
