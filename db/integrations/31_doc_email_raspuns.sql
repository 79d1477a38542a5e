-- The server's answer to a document mail it accepted ("250 ... queued as ..."),
-- kept with the mail's log row.
alter table doc_email add column if not exists raspuns_server varchar(300);
