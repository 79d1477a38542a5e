-- Saved grid layouts per operator (the layout store). A row belongs to the
-- operator who created it; only that operator changes or deletes it (the
-- store window checks). grid_style_bytea holds the current layout text,
-- grid_style_string the layouts of the first releases (a single blank once
-- converted); grid_style_lo is kept for old rows and not used.
create table grid_style (
  grid_style_id bigint generated always as identity primary key,
  grid_name text,
  style_name text,
  data_creare date default current_date,
  emitent varchar(100),
  grid_style_bytea bytea,
  grid_style_string text,
  grid_style_lo oid,
  discontinued boolean default false
);

-- the operator's newest layout of a grid (automatic restore)
create index grid_style_user on grid_style (grid_name, emitent, data_creare);
