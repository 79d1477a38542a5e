-- Printing orders of a title (their table, com_int_tipografie, belongs to the
-- printing-house orders of production): the issue date the article's list shows.
alter table com_int add column if not exists data_emitere date;
