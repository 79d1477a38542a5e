-- Stock documents issued from a delivery note for its finished products: the
-- consumption voucher of their materials ("BC"), and the handover note ("NP")
-- that brings the products into the note's warehouse together with that
-- voucher. Each locks the note first (select ... for update), then reads what
-- was issued from it already, so two operators get one document and one
-- refusal. Refusals (db/ERRORS.md), all QR001:
--   "Document anulat, nu se opereaza in stoc"
--   "Magazie necompletata, nu se opereaza in stoc"
--   "Avizul nu are produse finite cu structura, nu se genereaza <BC|NP si BC>"
--   "Bonul de consum din aviz a fost deja emis: BC <nr>"
--   "Nota de predare din aviz a fost deja emisa: NP <nr>"

-- The note's header locked, with the checks both generations make.
create function o_aviz_sursa_generare(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
declare
  s doc;
begin
  s := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  if s.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, nu se opereaza in stoc';
  end if;
  if coalesce(btrim(s.magazie_sursa), '') = '' then
    raise exception using errcode = 'QR001', message = 'Magazie necompletata, nu se opereaza in stoc';
  end if;
  return s;
end $$;

-- The first document of a kind issued from the note ("" when none).
create function o_aviz_emis_din(s doc, ptip text) returns text
language sql stable as $$
  select coalesce((select c.nr_doc from doc_creare c
                    where c.tip_doc = ptip
                      and (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (s.data_doc, s.tip_doc, s.nr_doc)
                    order by c.data_doc, c.nr_doc limit 1), '')
$$;

-- Writes and operates the voucher of the materials of the note's finished
-- products (the leaves of their structures, one voucher line per product and
-- material, so that each product's share of what the voucher took is known);
-- returns its number. The caller has locked the note.
create function o_aviz_bc_materiale(s doc, pemitent text, pce text) returns text
language plpgsql as $$
declare
  vnr text;
begin
  create temp table if not exists tmp_aviz_bc (ord integer, produs varchar, articol varchar, cant numeric)
    on commit drop;
  delete from tmp_aviz_bc;
  insert into tmp_aviz_bc
  select row_number() over (order by x.produs, x.articol), x.produs, x.articol, x.cant
    from (select p.articol as produs, m.articol, sum(m.cantitate) as cant
            from doc_poz p
            join articol a on a.articol = p.articol and a.da_nu_produs_finit
           cross join lateral o_productie_materiale(p.articol, p.cant, false) m
           where (p.data_doc, p.tip_doc, p.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) and coalesce(p.cant, 0) > 0
           group by p.articol, m.articol) x
   where x.cant <> 0;
  if not exists (select from tmp_aviz_bc) then
    raise exception using errcode = 'QR001',
      message = format('Avizul nu are produse finite cu structura, nu se genereaza %s', pce),
      detail = format('%s %s din %s', s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'));
  end if;
  vnr := o_nir_antet_nou(s.data_doc, 'BC', null, s.magazie_sursa, null, pemitent, pemitent, s.com_int, s.loc,
                         s.eu_punct_lucru, s);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, detaliu_articol)
  select s.data_doc, 'BC', vnr, t.ord, t.articol, a.um, t.cant, 0, a.proc_tva, left(t.produs, 100)
    from tmp_aviz_bc t left join articol a on a.articol = t.articol
   order by t.ord;
  perform o_stoc_scad(s.data_doc, 'BC', vnr);
  return vnr;
end $$;

-- "Emitere BC din Aviz": the consumption voucher of the materials of the
-- note's finished products, in the note's warehouse, operated and linked to
-- the note. One voucher per note.
create function o_generare_bc_din_avz_c(pdata_doc_sursa date, ptip_doc_sursa text, pnr_doc_sursa text,
                                        pemitent text, out mesaj text)
language plpgsql as $$
declare
  s doc;
  vnr text;
begin
  s := o_aviz_sursa_generare(pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  vnr := o_aviz_emis_din(s, 'BC');
  if vnr <> '' then
    raise exception using errcode = 'QR001', message = 'Bonul de consum din aviz a fost deja emis: BC ' || vnr;
  end if;
  vnr := o_aviz_bc_materiale(s, pemitent, 'BC');
  mesaj := format('S-a generat si operat BC-ul %s in magazia %s', vnr, s.magazie_sursa);
end $$;

-- "Emitere NP, BC": the voucher of the materials as above, then the handover
-- note of the finished products into the note's warehouse, each product at
-- the value its materials left the stock with (what the voucher's lines of
-- that product took, each take at its lot's stock value, kept exactly in
-- val_stoc; the unit price is it over the product's quantity); both operated and linked
-- to the note. Refused when either was issued from the note already.
create function o_generare_np_bc_din_avz_c(pdata_doc_sursa date, ptip_doc_sursa text, pnr_doc_sursa text,
                                           pemitent text)
returns table (mesaj text)
language plpgsql as $$
declare
  s doc;
  vbc text;
  vnp text;
begin
  s := o_aviz_sursa_generare(pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  vnp := o_aviz_emis_din(s, 'NP');
  if vnp <> '' then
    raise exception using errcode = 'QR001', message = 'Nota de predare din aviz a fost deja emisa: NP ' || vnp;
  end if;
  vbc := o_aviz_emis_din(s, 'BC');
  if vbc <> '' then
    raise exception using errcode = 'QR001', message = 'Bonul de consum din aviz a fost deja emis: BC ' || vbc;
  end if;
  vbc := o_aviz_bc_materiale(s, pemitent, 'NP si BC');
  vnp := o_nir_antet_nou(s.data_doc, 'NP', null, s.magazie_sursa, null, pemitent, pemitent, s.com_int, s.loc,
                         s.eu_punct_lucru, s);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, val_stoc)
  select s.data_doc, 'NP', vnp, row_number() over (order by p.articol), p.articol, a.um, p.cant,
         round(coalesce(v.val, 0) / p.cant, 6), a.proc_tva, round(coalesce(v.val, 0), 4)
    from (select x.articol, sum(x.cant) as cant
            from doc_poz x join articol f on f.articol = x.articol and f.da_nu_produs_finit
           where (x.data_doc, x.tip_doc, x.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) and coalesce(x.cant, 0) > 0
             and exists (select from tmp_aviz_bc t where t.produs = x.articol)
           group by x.articol) p
    left join articol a on a.articol = p.articol
    left join lateral (select sum(k.cant * coalesce(o_stoc_lot_pret(k.data_doc_i, k.tip_doc_i, k.nr_doc_i, k.scv_i), 0))
                                as val
                         from tmp_aviz_bc t
                         join doc_poz_stoc k on (k.data_doc_e, k.tip_doc_e, k.nr_doc_e, k.scv_e) = (s.data_doc, 'BC', vbc, t.ord)
                        where t.produs = p.articol) v on true
   order by p.articol;
  perform o_stoc_scad(s.data_doc, 'NP', vnp);
  return query select format('S-a generat si operat NP-ul %s si BC-ul %s in magazia %s', vnp, vbc, s.magazie_sursa);
end $$;

