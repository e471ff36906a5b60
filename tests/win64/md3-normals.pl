# Writes an MD3 model to stdout whose two surfaces hold every packed normal
# (latitude, longitude) with the latitude, on the first, or the longitude,
# on the second, one of the angle codes given (0 to 255); three vertices a
# triangle, on a grid in the plane z = surface, so none has a zero area.
# usage: perl md3-normals.pl CODE... >FILE.md3
use strict;
use warnings;

my @codes = @ARGV;
my @surfaces = ([map { my $c = $_; map { ($c << 8) | $_ } 0 .. 255 } @codes],
                [map { my $c = $_; map { ($_ << 8) | $c } 0 .. 255 } @codes]);
my $headerSize = 108;
my $frameSize = 56;
my $body = '';
for my $s (0 .. $#surfaces) {
  my @normals = @{$surfaces[$s]};
  push @normals, $normals[-1] while @normals % 3;
  my $vertices = @normals;
  my $triangles = $vertices / 3;
  # The surface's own header, one shader, the triangles, the texture
  # coordinates and the positions with their normals, at offsets from the
  # surface's start.
  my $shaders = 108;
  my $triangleList = $shaders + 68;
  my $coordinates = $triangleList + 12 * $triangles;
  my $positions = $coordinates + 8 * $vertices;
  my $end = $positions + 8 * $vertices;
  $body .= pack('a4 a64 l<10', 'IDP3', "surface$s", 0, 1, 1, $vertices, $triangles, $triangleList,
                $shaders, $coordinates, $positions, $end);
  $body .= pack('a64 l<', "shader$s", 0);
  $body .= pack('l<3', 3 * $_, 3 * $_ + 1, 3 * $_ + 2) for 0 .. $triangles - 1;
  $body .= pack('f<2', 0, 0) for 1 .. $vertices;
  for my $v (0 .. $vertices - 1) {
    my $t = int($v / 3);
    # Positions in 1/64 units.
    my $x = ($t % 64) * 128 + ($v % 3 == 1 ? 64 : 0);
    my $y = int($t / 64) * 128 + ($v % 3 == 2 ? 64 : 0);
    $body .= pack('s<3 S<', $x, $y, $s * 64, $normals[$v]);
  }
}
my $surfacesAt = $headerSize + $frameSize;
binmode STDOUT;
print pack('a4 l< a64 l<9', 'IDP3', 15, 'normals', 0, 1, 0, scalar @surfaces, 0, $headerSize,
           $surfacesAt, $surfacesAt, $surfacesAt + length $body);
print pack('f<10 a16', 0, 0, 0, 64, 64, 1, 0, 0, 0, 64, 'frame');
print $body;
