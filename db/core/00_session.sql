-- Session identity. Every client connection sets, when it opens,
--   qir.emitent      the operator code (the role is always the fixed one)
--   qir.session_key  a key of the client process
-- Triggers, views and functions read them through these functions.
create extension if not exists pgcrypto;

create or replace function qir_emitent() returns text
language sql stable as $$ select nullif(current_setting('qir.emitent', true), '') $$;

create or replace function qir_session_key() returns text
language sql stable as $$
  select coalesce(nullif(current_setting('qir.session_key', true), ''), pg_backend_pid()::text)
$$;
