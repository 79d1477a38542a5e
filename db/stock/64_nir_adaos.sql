-- The receipt of a point-of-sale warehouse: the receipt o_gen_generare_nir
-- makes, its lines carrying their retail price (pret_mon, VAT included), from
-- which view_nir_adaos_comercial shows the markup. `pproc_adaos` above zero
-- sets the markup over the unit cost (price = cost x (1 + markup) x (1 + VAT),
-- to the ban); zero or null keeps the article's retail price, and an article
-- without one gets its cost with VAT (no markup). The receipt's number must
-- be given: the lines are found by it.
create function o_gen_generare_nir_adaos(data_doc date, tip_doc text, nr_doc text, mag text, emitent text,
                                         operator text, data_doc_sursa date, tip_doc_sursa text, nr_doc_sursa text,
                                         pproc_adaos numeric)
returns boolean
language plpgsql as $$
begin
  if coalesce(btrim($3), '') = '' then
    raise exception using errcode = 'QR001', message = 'Numarul NIR-ului necompletat, nu se genereaza NIR cu adaos';
  end if;
  perform o_gen_generare_nir($1, $2, $3, $4, $5, $6, $7, $8, $9);
  update doc_poz p
     set pret_mon = case
                      when coalesce($10, 0) > 0 then
                        round(coalesce(p.pret, 0) * (100 + $10) / 100 * (100 + coalesce(p.proc_tva, 0)) / 100, 2)
                      else coalesce(a.pret_amanunt,
                                    round(coalesce(p.pret, 0) * (100 + coalesce(p.proc_tva, 0)) / 100, 2))
                    end
    from articol a
   where p.data_doc = $1 and p.tip_doc = $2 and p.nr_doc = btrim($3) and a.articol = p.articol;
  return true;
end $$;
