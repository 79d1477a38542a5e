-- The stock sheet of an article: every line of a valid document that moves
-- or follows a stockable article, one row per line, classified by the kind
-- of its document.
--   tip                 'I' for the kinds that bring goods in (receipts,
--                       supplier notes and invoices, handover notes), 'E'
--                       for the others (sales, deliveries, consumption,
--                       transfers); the sheet lists entries first (tip desc)
--   cant_aprov          supplies: positive lines of the stock-entry kinds
--   cant_cump           purchases: positive lines of supplier invoices
--   cant_i_retur        goods sent back to the supplier: negative lines of
--                       the supplier-side kinds, as a positive quantity
--   cant_livrat         delivered: positive lines of client delivery notes
--   cant_vandut         sold: positive lines of client invoices and cash sales
--   cant_e_retur        goods the client sent back: negative lines of the
--                       client-side kinds, as a positive quantity
--   cant_pe_traseu      on the way: what a transfer note's line sent that no
--                       valid receipt took in yet (a receipt associated with
--                       the note, or one generated from it, whose lines name
--                       the note's line as their origin)
--   cant_fara_factura   delivered without invoice: what a client delivery
--                       note's line delivered that no valid invoice took yet
--   cant_stoc_intern,   the line's effect on the stock of its warehouse
--   cant_depozit        (operated documents only: what entered, less what
--                       was taken from the lots), in an own warehouse or in
--                       one that holds a partner's consignment stock
-- The price is the line's, in lei; the discount is the line's.
create view view_qz_fisamag as
with linii as (
  select d.partener, d.partener_punct_lucru, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.cant,
         p.pret, p.proc_discont_emitent, p.proc_tva, d.gr_doc, d.tip_doc_fel, d.data_stoc,
         coalesce(p.magazie, d.magazie_sursa) as magazie,
         t.stoc_intrare, t.stoc_iesire,
         p.tip_doc in ('FactFI', 'FactFE') as furnizor_factura,
         p.tip_doc in ('AVZ_C', 'FactCI', 'FactCE', 'B_Casa') as client
    from doc d
    join tip_doc t on t.tip_doc = d.tip_doc
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
    join articol a on a.articol = p.articol
   where d.data_anulare is null and a.da_nu_stocabil
     and (t.stoc_intrare or t.stoc_iesire or d.tip_doc in ('FactFI', 'FactFE', 'FactCI', 'FactCE', 'B_Casa'))
), efect as (
  select l.*,
         case when l.data_stoc is null then null
              when l.stoc_intrare then l.cant
              when l.stoc_iesire and l.cant < 0 then -l.cant
              when l.stoc_iesire then
                -coalesce((select sum(s.cant) from doc_poz_stoc s
                            where s.data_doc_e = l.data_doc and s.tip_doc_e = l.tip_doc
                              and s.nr_doc_e = l.nr_doc and s.scv_e = l.scv
                              and (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
                                  is distinct from (l.data_doc, l.tip_doc, l.nr_doc, l.scv)), 0)
         end as cant_stoc,
         exists (select from partener_punct_lucru pl where pl.magazie_pl = l.magazie) as depozit
    from linii l
)
select e.partener, e.partener_punct_lucru, e.data_doc, e.tip_doc, e.nr_doc, e.scv,
       case when e.stoc_intrare and e.cant > 0 then e.cant end as cant_aprov,
       case when e.furnizor_factura and e.cant > 0 then e.cant end as cant_cump,
       case when (e.stoc_intrare or e.furnizor_factura) and e.cant < 0 then -e.cant end as cant_i_retur,
       case when e.tip_doc = 'AVZ_C' and e.cant > 0 then e.cant end as cant_livrat,
       case when e.tip_doc in ('FactCI', 'FactCE', 'B_Casa') and e.cant > 0 then e.cant end as cant_vandut,
       case when e.client and e.cant < 0 then -e.cant end as cant_e_retur,
       case when e.tip_doc = 'BT' and e.cant > 0 then
         e.cant - coalesce((select sum(n.cant) from nir_poz_doc_sursa_poz x
                              join doc_poz n on n.data_doc = x.data_doc and n.tip_doc = x.tip_doc
                                            and n.nr_doc = x.nr_doc and n.scv = x.scv
                              join doc nd on nd.data_doc = n.data_doc and nd.tip_doc = n.tip_doc
                                         and nd.nr_doc = n.nr_doc
                             where x.data_doc_sursa = e.data_doc and x.tip_doc_sursa = e.tip_doc
                               and x.nr_doc_sursa = e.nr_doc and x.scv_sursa = e.scv
                               and nd.data_anulare is null), 0)
                - coalesce((select sum(n.cant) from doc_poz n
                              join doc nd on nd.data_doc = n.data_doc and nd.tip_doc = n.tip_doc
                                         and nd.nr_doc = n.nr_doc
                             where n.data_doc_initial = e.data_doc and n.tip_doc_initial = e.tip_doc
                               and n.nr_doc_initial = e.nr_doc and n.scv_initial = e.scv
                               and n.tip_doc = 'NIR' and n.cant > 0 and nd.data_anulare is null
                               and not exists (select from nir_poz_doc_sursa_poz x
                                                where (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
                                                      = (n.data_doc, n.tip_doc, n.nr_doc, n.scv))), 0)
       end as cant_pe_traseu,
       case when e.tip_doc = 'AVZ_C' and e.cant > 0 then
         e.cant - coalesce((select sum(f.cant) from doc_poz f
                              join doc fd on fd.data_doc = f.data_doc and fd.tip_doc = f.tip_doc
                                         and fd.nr_doc = f.nr_doc
                             where f.tip_doc in ('FactCI', 'FactCE') and fd.data_anulare is null
                               and f.data_doc_initial = e.data_doc and f.tip_doc_initial = e.tip_doc
                               and f.nr_doc_initial = e.nr_doc and f.scv_initial = e.scv), 0)
       end as cant_fara_factura,
       case when not e.depozit then e.cant_stoc end as cant_stoc_intern,
       case when e.depozit then e.cant_stoc end as cant_depozit,
       e.proc_discont_emitent, a.cod_art, a.grupa_articol, e.articol, e.pret as pret_vanz_lei, a.pret_amanunt,
       e.gr_doc, e.magazie, e.tip_doc_fel, a.producator, a.an_aparitie_carte, a.autor_carte, a.isbn_carte,
       coalesce(e.proc_tva, a.proc_tva) as proc_tva,
       case when e.stoc_intrare or e.furnizor_factura then 'I' else 'E' end as tip
  from efect e
  join articol a on a.articol = e.articol;

-- The transfer note of an operated source document (a receipt) into the
-- warehouse `mag`: every lot of the receipt with a balance, moved whole,
-- from the receipt's warehouse, with the transfer account of the dialog;
-- linked to the receipt. The receipt is locked first, so of two operators
-- issuing at once the second finds the lots taken and is refused. The
-- internal order, location and transfer account typed in the dialog are
-- refused by name when the database does not know them. With operarestoc
-- false the note is written without the takes.
create function o_gen_generare_bt(data_doc date, tip_doc text, nr_doc text, mag text, emitent text, operator text,
                                  com_int text, loc text, eu_punct_lucru text, data_doc_sursa date,
                                  tip_doc_sursa text, nr_doc_sursa text, operarestoc boolean, conts_doc text,
                                  conta_doc text) returns text
language plpgsql as $$
declare
  s doc;
  vnr text;
  vtip text := coalesce(nullif(btrim($2), ''), 'BT');
begin
  if coalesce(btrim($4), '') = '' then
    raise exception using errcode = 'QR001', message = 'Alegeti magazia destinatie a bonului de transfer!';
  end if;
  if nullif(btrim($7), '') is not null and not exists (select from com_int c where c.com_int = btrim($7)) then
    raise exception using errcode = 'QR001', message = format('Comanda interna %s nu exista!', btrim($7));
  end if;
  if nullif(btrim($8), '') is not null and not exists (select from loc l where l.loc = btrim($8)) then
    raise exception using errcode = 'QR001', message = format('Locul %s nu exista!', btrim($8));
  end if;
  if (nullif(btrim($14), '') is not null or nullif(btrim($15), '') is not null)
     and not exists (select from conta c where c.conts = btrim($14) and c.conta = btrim($15)) then
    raise exception using errcode = 'QR001',
      message = format('Contul de transfer %s nu exista in planul de conturi!',
                       concat_ws(' / ', nullif(btrim($14), ''), nullif(btrim($15), '')));
  end if;
  s := o_nir_sursa_operata($10, $11, $12);
  if s.magazie_sursa = btrim($4) then
    raise exception using errcode = 'QR001',
      message = format('Magazia destinatie %s este magazia NIR-ului: transferul nu muta nimic!', btrim($4));
  end if;
  vnr := o_nir_antet_nou($1, vtip, $3, s.magazie_sursa, btrim($4), $5, $6, nullif(btrim($7), ''), nullif(btrim($8), ''),
                        $9, s);
  update doc d set conts_doc = nullif(btrim($14), ''), conta_doc = nullif(btrim($15), '')
   where d.data_doc = $1 and d.tip_doc = vtip and d.nr_doc = vnr;
  perform o_nir_emite_din_loturi(s, $1, vtip, vnr, null);
  if not coalesce($13, true) then
    perform o_stoc_scad_anul($5, $1, vtip, vnr);
  end if;
  return vnr;
end $$;
