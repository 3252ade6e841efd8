% make_tfdesign_extremes.m - double-precision reference values for the transfer-function
% program's results at the extremes (G(z) where 11 series terms are too few, root-locus
% poles the root finder leaves inaccurate, frequency responses beyond 1E+30, high orders),
% written once into tests/sessions/tfdesign/extremes.txt.
% Run from the repository root:  octave-cli tools/make_tfdesign_extremes.m
% Needs GNU Octave with the control package (c2d, tf). CI never runs it.
%
% Each case lists its inputs (as a user types them) and the expected results; coefficient
% vectors are in ascending powers, as the program shows them.
addpath('tools/octave');   % the writers of fixture values the scripts share
pkg load control
format long
out = fopen('tests/sessions/tfdesign/extremes.txt', 'w');
fprintf(out, '# Reference values made by tools/make_tfdesign_extremes.m (GNU Octave %s).\n', version());
fprintf(out, '# One line per item: case name, key, values in ascending powers or point order.\n');

% The typed numbers are 32-bit reals: every input is rounded to single first.
function v = typed(v)
  v = double(single(v));
end

% [SECTION] G(z) of G(s) where the 11-term series is not accurate: a fast lag, a lag whose
% |F T| = 2 leaves the fourth digit wrong, a stiff third order, an unstable pole, a double
% integrator with a fast lag, a lightly damped pair and eight equal lags.
plants = { 'fast',       [10],                          [10],              1;
           'lag2',       [2],                           [2],               1;
           'stiff3',     [1000 1070 71],                [1000 0 0],        0.5;
           'unstable',   [-3],                          [1],               2;
           'integrator', [0 0 30],                      [30 0 0],          1;
           'resonant',   [100 0.2],                     [100 0],           1;
           'lags8',      [1 8 28 56 70 56 28 8],        [1 0 0 0 0 0 0 0], 2 };
for k = 1:rows(plants)
  [name, b, a, T] = plants{k, :};
  b = typed(b); a = typed(a); T = typed(T);
  Gs = tf(fliplr(a), [1 fliplr(b)]);
  [num, den] = tfdata(c2d(Gs, T, 'zoh'), 'v');
  num = [zeros(1, numel(den) - numel(num)) num] / den(1);
  den = den / den(1);
  put(out, name, 'b', b); put(out, name, 'a', a); put(out, name, 'T', T);
  put(out, name, 'd', fliplr(den(2:end)));
  put(out, name, 'c', fliplr(num(2:end)));
end

% [SECTION] Root-locus poles: a well-conditioned quartic whose later roots the root finder
% leaves 8.5E-04 off (two pairs, .6727 +- j.1252 and -.7138 +- j.5579), typed as the plant
% d with c = (1, 0, 0, 0) and K = 1 (ce = d + K c in 32-bit reals).
d = typed([0.384234697 - 1, -0.435839027, -0.63167572, 0.0822747573]);
c = [1 0 0 0];
K = 1;
ce = double(single(d) + single(c) * single(K));
r = roots(fliplr([ce 1]));
put(out, 'quartic', 'd', d); put(out, 'quartic', 'c', c); put(out, 'quartic', 'K', K);
put(out, 'quartic', 're', real(r)); put(out, 'quartic', 'im', imag(r));

% [SECTION] Frequency response beyond 1E+30: 1/(z - .5) with K = 1E+35, T = 1, w0 = .1. The
% phase and decibels use the system's constants (57.296, 8.6859 ln) and the grid as the
% program forms it in 32-bit reals.
K = typed(1e35); T = 1; w0 = typed(0.1);
g = single([0.9 + 0.1 * (1:11), -0.75 + 0.25 * (12:15), -4.5 + 0.5 * (16:29)]);
g = [g, single(10) * g(2:29)];
w = double(g * single(w0));
phi = double(single(T) * single(w));
zz = exp(1i * phi);
m = K ./ abs(zz - 0.5);
put(out, 'bode', 'K', K); put(out, 'bode', 'w0', w0); put(out, 'bode', 'T', T);
put(out, 'bode', 'mag', m);
put(out, 'bode', 'dB', 8.6859 * log(m));

% [SECTION] Order 8: eight equal lags 1/(s + 1)^8 at T = .1 in a loop with K = 1E-3. The true
% closed-loop poles (from the exact G(z)) are all inside the unit circle; those of the 32-bit
% coefficients need not be.
b = typed([1 8 28 56 70 56 28 8]); a = typed([1 0 0 0 0 0 0 0]); T = typed(0.1);
[num, den] = tfdata(c2d(tf(fliplr(a), [1 fliplr(b)]), T, 'zoh'), 'v');
num = [zeros(1, numel(den) - numel(num)) num] / den(1);
den = den / den(1);
K = typed(1e-3);
r = roots(den + K * num);
put(out, 'cluster8', 'b', b); put(out, 'cluster8', 'a', a); put(out, 'cluster8', 'T', T);
put(out, 'cluster8', 'K', K);
put(out, 'cluster8', 'radius', abs(r));
fclose(out);
