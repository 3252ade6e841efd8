% make_tfdesign_reference.m - double-precision reference values for the transfer-function
% program's session tests, written once into tests/sessions/tfdesign/reference.txt.
% Run from the repository root:  octave-cli tools/make_tfdesign_reference.m
% Needs GNU Octave with the control package (c2d, tf, feedback). CI never runs it.
%
% Each case lists its inputs (as the session types them) and the expected results; all
% coefficient vectors are in ascending powers, as the program shows them.
addpath('tools/octave');   % the writers of fixture values the scripts share
pkg load control
format long
out = fopen('tests/sessions/tfdesign/reference.txt', 'w');
fprintf(out, '# Reference values made by tools/make_tfdesign_reference.m (GNU Octave %s).\n', version());
fprintf(out, '# One line per item: case name, key, values in ascending powers or sample order.\n');

% [SECTION] G(z) of G(s) behind a zero-order hold, a 3rd- and a 4th-order plant.
plants = { 'gz3', [2 4 3], [4 1 0.5], 0.2;          % (0.5s^2+s+4)/(s^3+3s^2+4s+2)
           'gz4', [1 3.5 4 2.5], [3 1 0 0], 0.25 };  % (s+3)/((s+.5)(s+1)(s^2+s+2))
for k = 1:rows(plants)
  [name, b, a, T] = plants{k, :};
  n = numel(b);
  Gs = tf(fliplr(a), [1 fliplr(b)]);
  Gz = c2d(Gs, T, 'zoh');
  [num, den] = tfdata(Gz, 'v');
  num = [zeros(1, numel(den) - numel(num)) num] / den(1);
  den = den / den(1);
  put(out, name, 'b', b); put(out, name, 'a', a); put(out, name, 'T', T);
  put(out, name, 'd', fliplr(den(2:end)));          % d(0..n-1); d(n) = 1
  put(out, name, 'c', fliplr(num(2:end)));          % c(0..n-1)
end

% [SECTION] The loop with a cascade controller: typed G(z) and D(z).
d = [0.64 -1.6];  c = [0.08 0.1];                   % G(z) = (0.1z+0.08)/(z^2-1.6z+0.64)
q = [-0.2];       p = [-0.7 1];                     % D(z) = (z-0.7)/(z-0.2)
T = 0.1;
open_den = conv(fliplr([d 1]), fliplr([q 1]));      % descending powers
open_num = conv(fliplr(c), fliplr(p));
put(out, 'loop', 'd', d); put(out, 'loop', 'c', c);
put(out, 'loop', 'q', q); put(out, 'loop', 'p', p); put(out, 'loop', 'T', T);

% Closed-loop step response, K = 1.5, height 1, 60 periods.
K = 1.5;
CL = feedback(K * tf(open_num, open_den, T), 1);
y = step(CL, 60 * T);
put(out, 'step', 'K', K); put(out, 'step', 'h', 1); put(out, 'step', 'L', 60);
put(out, 'step', 'y', y(1:61));

% Closed-loop poles for K = 2: roots of open_den + K open_num.
K = 2;
num3 = [0 open_num];
r = roots(open_den + K * num3);
put(out, 'poles', 'K', K);
put(out, 'poles', 're', real(r)); put(out, 'poles', 'im', imag(r));

% Open-loop frequency response, K = 1.5, w0 = 0.1, on the 57-point two-decade grid. The
% phase and decibels use the system's own constants: angles with 3.14159 for the half turn,
% degrees by 57.296, decibels by 8.6859 ln; every value floored to a multiple of 1/16384.
K = 1.5; w0 = 0.1;
g = [0.9 + 0.1 * (1:11), -0.75 + 0.25 * (12:15), -4.5 + 0.5 * (16:29)];
g = [g, 10 * g(2:29)];
w = g * w0;
function th = angle_of(x, y)
  if x == 0
    if y < 0, th = -1.57079; else th = 1.57079; end
  elseif y == 0 && x < 0
    th = -3.14159;
  else
    th = atan(y / x);
    if x < 0 && y > 0, th = th + 3.14159; end
    if x < 0 && y < 0, th = th - 3.14159; end
  end
end
mag = zeros(1, 57); dB = mag; ph = mag;
for i = 1:57
  zz = exp(1i * w(i) * T);
  N = polyval(open_num, zz); D = polyval(open_den, zz);
  phi = (angle_of(real(N), imag(N)) - angle_of(real(D), imag(D))) * 57.296;
  if phi > 90 && phi < 360, phi = phi - 360; end
  m = abs(N) * K / abs(D);
  ph(i) = floor(16384 * phi) / 16384;
  dB(i) = floor(16384 * log(m) * 8.6859) / 16384;
  mag(i) = floor(16384 * m) / 16384;
end
put(out, 'freq', 'K', K); put(out, 'freq', 'w0', w0);
put(out, 'freq', 'w', w); put(out, 'freq', 'mag', mag);
put(out, 'freq', 'dB', dB); put(out, 'freq', 'ph', ph);
fclose(out);
