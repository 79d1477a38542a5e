-- Producer codes of articles from a worksheet: the import window stages the
-- sheet in a_upd_codp, a temporary table of its session with one text column
-- per header (articol, codart and detaliu_text among them), then
-- o_update_cod_la_producator() on the same session sets cod_la_producator of
-- the article named by detaliu_text to codart, unless the row's articol is
-- "-" or its code is empty, and only where the code differs. Returns the
-- number of articles changed. Refusal:
--   QR001 'Importati intai fisierul Excel.'  (nothing staged on this session)

create or replace function o_update_cod_la_producator() returns integer
language plpgsql as $$
declare
  n integer;
begin
  if to_regclass('pg_temp.a_upd_codp') is null then
    raise exception using errcode = 'QR001', message = 'Importati intai fisierul Excel.';
  end if;
  execute 'update articol set cod_la_producator = a_upd_codp.codart
             from pg_temp.a_upd_codp
            where a_upd_codp.articol <> ''-'' and a_upd_codp.codart is not null
              and articol.articol = a_upd_codp.detaliu_text
              and coalesce(articol.cod_la_producator, '''') <> a_upd_codp.codart';
  get diagnostics n = row_count;
  return n;
end $$;
