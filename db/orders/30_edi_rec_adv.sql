-- Reception advices of clients taken in from the EDI exchange (RECADV): the
-- client's goods receipt (its date and number) and the order and delivery
-- note it refers to. The delivery details of a document show the latest
-- advice of its partner for its order.
create table if not exists edi_rec_adv (
  data_nir_client date not null,
  nr_nir_client text not null,
  client text not null,
  data_cmd_c date,
  nr_cmd_c text,
  data_avz_c date,
  nr_avz_c text,
  firma_edi text not null,
  nume_fisier text,
  constraint edi_rec_adv_pk primary key (client, data_nir_client, nr_nir_client)
);

-- the delivery details look the advices up by client and order
create index if not exists edi_rec_adv_client_cmd on edi_rec_adv (client, nr_cmd_c);
