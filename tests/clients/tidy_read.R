# tidy_read.R TIDY_CSV OUT [NA_STRINGS]: the tidy CSV as R reads it, read.csv
# told nothing (or only which text is missing) and its times made date-times
# by as.POSIXct told nothing; OUT gets each column's class on its first line,
# then per row the date-time, the value to 17 digits and the day, for the
# test to compare with what the file should hold.
args <- commandArgs(trailingOnly = TRUE)
df <- if (length(args) > 2) read.csv(args[1], na.strings = args[3]) else read.csv(args[1])
time <- as.POSIXct(df$time, tz = "UTC")
text <- function(x, f) ifelse(is.na(x), "", f(x))
lines <- paste(text(time, function(t) format(t, "%Y-%m-%d %H:%M:%S")),
               text(df$value, function(v) sprintf("%.17g", v)),
               text(df$day, function(d) sprintf("%d", d)), sep = ",")
classes <- paste(names(df), vapply(df, function(c) class(c)[1], ""), sep = "=", collapse = ",")
writeLines(c(classes, if (nrow(df)) lines), args[2])
