-- Serial numbers given out with an exit line (an invoice's, a consumption
-- voucher's): the unit's exit key (data_doc_e, tip_doc_e, nr_doc_e, scv_e).
-- A serial number is free while its exit key has an empty part; only free
-- units that came in on a receipt operated in stock (its data_stoc set) may
-- be tied to an exit line.
--
-- Refusals (QR001):
--   "Pozitia <scv> a documentului <tip> <nr> din <data> nu exista!"
--   "Seria <serial_no> nu se poate asocia: este deja asociata pozitiei <scv> a documentului <tip> <nr>
--    din <data>!"                                                     (tied meanwhile to another line)
--   "Seria <serial_no> nu se poate asocia: nu este libera, nu este a articolului <articol> sau
--    documentul ei de intrare nu este operat in stoc!"               (all or nothing)
--   "Numarul de serii asociate (<n>) depaseste cantitatea pozitiei (<cant>)!"

-- The free serial numbers of an article that came in on receipts operated
-- in stock, by serial number.
create or replace function o_serial_no_liberi(particol text)
returns setof serial_no
language sql stable as $$
  select s.* from serial_no s
    join doc d on d.data_doc = s.data_doc_i and d.tip_doc = s.tip_doc_i and d.nr_doc = s.nr_doc_i
   where s.articol = particol and d.data_stoc is not null
     and (s.data_doc_e is null or s.tip_doc_e is null or s.nr_doc_e is null or s.scv_e is null)
   order by s.serial_no
$$;

-- Ties the serial numbers to the exit line, all or none: each must be free,
-- of the line's article and from a receipt operated in stock; the line may
-- not hold more units than its quantity. Returns the number tied.
-- The units are locked (in serial-number order) before they are checked:
-- two operators tying the same unit to two lines at once queue, and the
-- second, once the first has committed, finds it tied and is refused with
-- the line that holds it, instead of taking it over.
create or replace function o_serial_no_asociaza(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                                pserii text[])
returns integer
language plpgsql as $$
declare
  varticol text;
  vcant numeric;
  vserie text;
  n integer;
  vtotal integer;
  t record;
begin
  select p.articol, p.cant into varticol, vcant from doc_poz p
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.scv = pscv;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s a documentului %s %s din %s nu exista!', pscv, ptip_doc, pnr_doc,
                       to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  perform from serial_no s where s.serial_no = any(pserii) order by s.serial_no for update;
  select x.serie, s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e into t
    from unnest(pserii) with ordinality x(serie, i)
    join serial_no s on s.serial_no = x.serie
   where s.data_doc_e is not null and s.tip_doc_e is not null and s.nr_doc_e is not null and s.scv_e is not null
     and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (pdata_doc, ptip_doc, pnr_doc, pscv)
   order by x.i limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Seria %s nu se poate asocia: este deja asociata pozitiei %s a documentului %s %s din %s!',
                       t.serie, t.scv_e, t.tip_doc_e, t.nr_doc_e, to_char(t.data_doc_e, 'DD.MM.YYYY'));
  end if;
  select x.serie into vserie from unnest(pserii) with ordinality x(serie, i)
   where not exists (select from o_serial_no_liberi(varticol) l where l.serial_no = x.serie)
   order by x.i limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Seria %s nu se poate asocia: nu este libera, nu este a articolului %s sau documentul ei '
                       'de intrare nu este operat in stoc!', vserie, varticol);
  end if;
  update serial_no s set data_doc_e = pdata_doc, tip_doc_e = ptip_doc, nr_doc_e = pnr_doc, scv_e = pscv
   where s.serial_no = any(pserii);
  get diagnostics n = row_count;
  select count(*) into vtotal from serial_no s
   where s.data_doc_e = pdata_doc and s.tip_doc_e = ptip_doc and s.nr_doc_e = pnr_doc and s.scv_e = pscv;
  if vtotal > abs(coalesce(vcant, 0)) then
    raise exception using errcode = 'QR001',
      message = format('Numarul de serii asociate (%s) depaseste cantitatea pozitiei (%s)!', vtotal,
                       trim_scale(abs(coalesce(vcant, 0))));
  end if;
  return n;
end $$;

-- "Sterge Asociere": the serial number free again.
create or replace function o_serial_no_dezasociaza(pserial_no text) returns boolean
language sql as $$
  update serial_no set data_doc_e = null, tip_doc_e = null, nr_doc_e = null, scv_e = null
   where serial_no = pserial_no
  returning true
$$;
