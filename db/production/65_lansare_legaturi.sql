-- A launch and its documents hold each other. The vouchers of a launch (its
-- own, which carry the launch time in data_expediere, and the collective
-- ones linked to it in lans_doc) consumed the materials of its stamped
-- lines; its handover note (NP, the launch time in data_expediere) hands
-- over the products made of them. While the launch exists:
--  * the link is not edited away: a valid voucher's or note's data_expediere
--    ("DataLansare" in the editors) keeps the launch time, and a collective
--    voucher's lans_doc link stays;
--  * a voucher of the launch is neither deleted nor cancelled (its stamped
--    lines would stay launched without materials); to undo a launch, its
--    vouchers' stock operations are cancelled, then the launch is deleted;
--  * once a valid handover note of the launch exists, the products are
--    handed over: the voucher's stock operation is not cancelled.
-- (o_productie_genereaza_np issues the note only once every voucher of the
-- launch is operated.) Each refusal names the launch or the note.

-- The launches a document serves: the launch whose time a voucher's or
-- handover note's data_expediere carries, and the launches lans_doc links
-- the document to.
create function o_doc_lansari(pdata_doc date, ptip_doc text, pnr_doc text, pdata_expediere timestamp)
returns table (data_lansare timestamp)
language sql stable as $$
  select l.data_lansare from lans l
   where ptip_doc in ('BC', 'NP') and pdata_expediere is not null and l.data_lansare = pdata_expediere
  union
  select k.data_lansare from lans_doc k where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
  order by 1
$$;

create function o_lansare_legatura_garda() returns trigger
language plpgsql as $$
declare
  vl timestamp;
  vnp text;
  vdoc text := format('%s nr %s din %s', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'));
begin
  if tg_op = 'UPDATE' and old.data_expediere is not null and old.data_expediere is distinct from new.data_expediere
     and old.tip_doc in ('BC', 'NP') and old.data_anulare is null
     and exists (select from lans l where l.data_lansare = old.data_expediere) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s este emis pentru lansarea din %s: DataLansare nu se poate modifica', vdoc,
                       to_char(old.data_expediere, 'DD.MM.YYYY HH24:MI:SS'));
  end if;
  if old.tip_doc not in ('BC', 'BT') then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  select x.data_lansare into vl from o_doc_lansari(old.data_doc, old.tip_doc, old.nr_doc, old.data_expediere) x limit 1;
  if not found then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if (tg_op = 'DELETE' and old.data_anulare is null) or (tg_op = 'UPDATE' and old.data_anulare is null and new.data_anulare is not null) then
    raise exception using errcode = 'QR001',
      message = format('Bonul %s este emis pentru lansarea din %s, nu se poate %s', vdoc,
                       to_char(vl, 'DD.MM.YYYY HH24:MI:SS'), case when tg_op = 'DELETE' then 'sterge' else 'anula' end);
  end if;
  if old.data_stoc is not null and new.data_stoc is null then
    select l.data_lansare, format('%s nr %s din %s', n.tip_doc, n.nr_doc, to_char(n.data_doc, 'DD.MM.YYYY'))
      into vl, vnp
      from o_doc_lansari(old.data_doc, old.tip_doc, old.nr_doc, old.data_expediere) l
      join doc n on n.tip_doc = 'NP' and n.data_expediere = l.data_lansare and n.data_anulare is null
     order by l.data_lansare, n.data_doc, n.nr_doc limit 1;
    if found then
      raise exception using errcode = 'QR001',
        message = format('Operatiune refuzata! Produsele lansarii din %s au fost predate prin %s: bonul %s nu se '
                         'poate anula din stoc', to_char(vl, 'DD.MM.YYYY HH24:MI:SS'), vnp, vdoc);
    end if;
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;

-- (named after the stock guard's and the deletion's own triggers, which fire first)
create trigger doc_stoc_garda_lansare before update on doc
  for each row
  when ((old.data_expediere is not null and old.data_expediere is distinct from new.data_expediere
         and old.tip_doc in ('BC', 'NP'))
        or (old.tip_doc in ('BC', 'BT')
            and ((old.data_stoc is not null and new.data_stoc is null)
                 or (old.data_anulare is null and new.data_anulare is not null))))
  execute function o_lansare_legatura_garda();
create trigger doc_stergere_lansare before delete on doc
  for each row when (old.tip_doc in ('BC', 'BT')) execute function o_lansare_legatura_garda();

-- A collective voucher's link to a launch stays while both exist and the
-- voucher is valid (the cascades of their own deletion or renaming pass).
create function o_lansare_doc_garda() returns trigger
language plpgsql as $$
begin
  if exists (select from lans l where l.data_lansare = old.data_lansare)
     and exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                                    and d.data_anulare is null) then
    raise exception using errcode = 'QR001',
      message = format('Bonul %s nr %s din %s este emis pentru lansarea din %s: legatura nu se poate %s', old.tip_doc,
                       old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'),
                       to_char(old.data_lansare, 'DD.MM.YYYY HH24:MI:SS'),
                       case when tg_op = 'DELETE' then 'sterge' else 'modifica' end);
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;
create trigger lans_doc_garda before update or delete on lans_doc
  for each row execute function o_lansare_doc_garda();

-- The launch's stamp (data_emitere_bon: its handover note issued) follows its
-- valid handover notes: a note of the launch deleted or cancelled empties it
-- when no other valid note of the launch is left, so a new note can be
-- issued; a cancelled note made valid again stamps the launch again.
create function o_lansare_np_marcaj() returns trigger
language plpgsql as $$
declare
  vl timestamp := old.data_expediere;
begin
  if tg_op = 'UPDATE' and new.data_anulare is null then
    update lans l set data_emitere_bon = coalesce(l.data_emitere_bon, localtimestamp(0))
     where l.data_lansare = vl and l.data_emitere_bon is null;
    return null;
  end if;
  update lans l set data_emitere_bon = null
   where l.data_lansare = vl and l.data_emitere_bon is not null
     and not exists (select from doc n
                      where n.tip_doc = 'NP' and n.data_expediere = vl and n.data_anulare is null
                        and n.data_expediere is not null);
  return null;
end $$;
create trigger doc_lansare_np_stergere after delete on doc
  for each row when (old.tip_doc = 'NP' and old.data_expediere is not null)
  execute function o_lansare_np_marcaj();
create trigger doc_lansare_np_anulare after update on doc
  for each row
  when (old.tip_doc = 'NP' and old.data_expediere is not null
        and (old.data_anulare is null) <> (new.data_anulare is null))
  execute function o_lansare_np_marcaj();
