-- A delegate's password is never kept in clear: whatever is written into
-- partener_delegat.parola is replaced by its salted hash (crypt, blowfish,
-- as the operators' passwords), and the documents compare a typed text
-- with o_partener_delegat_parola_ok. Writing the stored hash back unchanged
-- (an edit of the delegate's other columns) keeps it; an empty text clears
-- the password.
create or replace function partener_delegat_parola_hash() returns trigger
language plpgsql as $$
begin
  if new.parola is not null and btrim(new.parola) = '' then
    new.parola := null;
  end if;
  if new.parola is not null
     and (tg_op = 'INSERT' or new.parola is distinct from old.parola) then
    new.parola := crypt(new.parola, gen_salt('bf', 8));
  end if;
  return new;
end $$;
create trigger partener_delegat_parola_hash before insert or update of parola on partener_delegat
  for each row execute function partener_delegat_parola_hash();

-- Whether the delegate `pnume` of the partner has a password.
create or replace function o_partener_delegat_are_parola(ppartener text, pnume text) returns boolean
language sql stable as $$
  select exists(select from partener_delegat
                 where partener = ppartener and nume = pnume and parola is not null)
$$;

-- True when `pparola` is the password of the delegate `pnume` of the
-- partner; a delegate without a password accepts anything.
create or replace function o_partener_delegat_parola_ok(ppartener text, pnume text, pparola text)
returns boolean
language sql stable as $$
  select coalesce((select d.parola is null or d.parola = crypt(coalesce(pparola, ''), d.parola)
                     from partener_delegat d
                    where d.partener = ppartener and d.nume = pnume), true)
$$;
