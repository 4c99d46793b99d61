#!/usr/bin/perl
# The one mapping of paths every comparison of the Windows and the Linux builds
# uses: a path below ROOT, as the Windows programs write it (backslashes,
# doubled in JSON), becomes "<here>/..." with forward slashes. A path there
# with forward slashes is not mapped, so that it shows as a difference: the
# Windows programs show and write paths in the system's form. Paths given
# relative on the command line stay as the user typed them, either separator.
# Nothing else changes: backslashes in label contents (picture paths) stay.
#
#   windows-paths.pl ROOT [FILE...]   maps FILEs in place, or standard input to
#                                     standard output; drops the CR of CR LF
#
# ROOT is a Linux folder (/tmp/p/win, which Wine shows as Z:\tmp\p\win) or a
# Windows one (C:\users\me\Strovex). RELATIVE in the environment, names joined
# by "|", also maps paths below those folders given relative on the command line.
# Other scripts `require` this file for mapPaths alone.
use strict;
use warnings;

my $native = qr{(?:\x5c\x5c|\x5c)};
my $sep = qr{(?:\x5c\x5c|\x5c|/)};
my $segment = qr{[^\x5c/"\r\n\x00]+};

sub rootPattern {
    my ($root) = @_;
    return 'Z:' . $native . join($native, map { quotemeta } grep { length } split(m{/}, $root)) if $root =~ m{^/};
    return join($native, map { quotemeta } grep { length } split(/\x5c/, $root));
}

sub mapPaths {
    my ($text, $root, $relative) = @_;
    my $pattern = rootPattern($root);
    $text =~ s{$pattern((?:$native$segment)*)}{ "<here>" . ($1 =~ s#$native#/#gr) }gie;
    if ($relative) {
        my $names = join('|', map { quotemeta } split(/\|/, $relative));
        $text =~ s{(?<![\w\x5c/])((?:$names)(?:$sep$segment)+)}{ $1 =~ s#$sep#/#gr }ge;
    }
    return $text;
}

unless (caller) {
    my $root = shift(@ARGV) // die "usage: windows-paths.pl ROOT [FILE...]\n";
    my $relative = $ENV{RELATIVE} // '';
    local $^I = '' if @ARGV;
    while (my $line = <>) {
        $line =~ s/\r$//;
        print mapPaths($line, $root, $relative);
    }
}

1;
