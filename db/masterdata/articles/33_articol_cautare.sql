-- Indexes for the article list's search: a case-insensitive match at the
-- start, in the middle or at the end of six columns (articol, cod_art,
-- isbn_carte, cod_bare, grupa_articol and the translated name). Trigram
-- indexes serve all three positions; where the pg_trgm extension cannot be
-- created, prefix indexes on lower() serve at least the start.
do $$
declare
  vtrgm boolean := true;
begin
  begin
    create extension if not exists pg_trgm;
  exception when others then
    vtrgm := false;
    raise notice 'pg_trgm indisponibil (%): se folosesc indecsi de prefix', sqlerrm;
  end;
  if vtrgm then
    create index articol_trgm_articol on articol using gin (articol gin_trgm_ops);
    create index articol_trgm_cod_art on articol using gin (cod_art gin_trgm_ops);
    create index articol_trgm_isbn_carte on articol using gin (isbn_carte gin_trgm_ops);
    create index articol_trgm_cod_bare on articol using gin (cod_bare gin_trgm_ops);
    create index articol_trgm_grupa_articol on articol using gin (grupa_articol gin_trgm_ops);
    create index articol_lang_trgm on articol_lang using gin (articol_lang gin_trgm_ops);
  else
    create index articol_pfx_articol on articol (lower(articol) text_pattern_ops);
    create index articol_pfx_cod_art on articol (lower(cod_art) text_pattern_ops);
    create index articol_pfx_isbn_carte on articol (lower(isbn_carte) text_pattern_ops);
    create index articol_pfx_cod_bare on articol (lower(cod_bare) text_pattern_ops);
    create index articol_pfx_grupa_articol on articol (lower(grupa_articol) text_pattern_ops);
    create index articol_lang_pfx on articol_lang (lower(articol_lang) text_pattern_ops);
  end if;
end $$;
