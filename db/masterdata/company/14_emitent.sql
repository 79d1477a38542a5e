-- Operators' defaults that name warehouses, cash desks, own bank accounts and
-- locations, and the outgoing mail password.

alter table emitent
  add foreign key (magazie_sursa_default) references magazie on update cascade deferrable initially deferred,
  add foreign key (magazie_dest_default) references magazie on update cascade deferrable initially deferred,
  add foreign key (casa) references casa on update cascade deferrable initially deferred,
  add foreign key (banca_eu_default, cont_banca_eu_default) references eu_banca on update cascade
    deferrable initially deferred,
  add foreign key (loc) references loc on update cascade deferrable initially deferred;

-- The outgoing mail password is stored encrypted with a key that only the
-- deployment holds (a setting of the program, never in the database); a
-- dump of the table does not reveal it. An empty password clears it.
create or replace function o_emitent_seteaza_parola_email(pemitent text, pparola text, pcheie text)
returns void language plpgsql as $$
begin
  if coalesce(pcheie, '') = '' then
    raise exception using errcode = 'QR001', message = 'Cheia de criptare a parolelor nu este configurata!';
  end if;
  update emitent
     set em_outgoing_email_psw = case when coalesce(pparola, '') = '' then null
                                      else pgp_sym_encrypt(pparola, pcheie, 'cipher-algo=aes256') end
   where emitent = pemitent;
  if not found then
    raise exception using errcode = 'QR001', message = format('Emitent inexistent: %s', pemitent);
  end if;
end $$;

-- The outgoing mail password in clear, for the mail client only; null when
-- none is set. A wrong key is an error, never a wrong password.
create or replace function o_emitent_parola_email(pemitent text, pcheie text)
returns text language plpgsql stable as $$
declare
  v bytea;
begin
  select em_outgoing_email_psw into v from emitent where emitent = pemitent;
  if v is null then
    return null;
  end if;
  begin
    return pgp_sym_decrypt(v, coalesce(pcheie, ''));
  exception when others then
    raise exception using errcode = 'QR001', message = 'Parola de e-mail nu poate fi citita cu cheia configurata!';
  end;
end $$;
