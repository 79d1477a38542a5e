-- Every billed line names its revenue account: a line of a client invoice
-- (FactCI, FactCE) or of a client delivery note (AVZ_C, whose lines its
-- invoice copies) saved without one takes its article's
-- (o_articol_linie_implicit), whichever road wrote it: an editor, a
-- generation, an import, a copy, plain SQL. A revenue account the line has
-- stays; the accounting note (view_contab_client) credits the line's.
create or replace function o_doc_poz_cont_venit_articol() returns trigger
language plpgsql as $$
declare
  a record;
begin
  select x.conts_venit, x.conta_venit into a from o_articol_linie_implicit(new.articol) x;
  if a.conts_venit is not null then
    new.conts_venit := a.conts_venit;
    new.conta_venit := a.conta_venit;
  end if;
  return new;
end $$;

-- (fired only for a billed kind's line that has no revenue account: every
-- other line pays nothing)
drop trigger if exists doc_poz_cont_venit_articol on doc_poz;
create trigger doc_poz_cont_venit_articol before insert or update of articol, conts_venit, conta_venit on doc_poz
  for each row
  when (new.conts_venit is null and new.articol is not null and new.tip_doc in ('FactCI', 'FactCE', 'AVZ_C'))
  execute function o_doc_poz_cont_venit_articol();
