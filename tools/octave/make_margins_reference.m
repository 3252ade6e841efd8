% make_margins_reference.m - the stability margins of open loops K D(z) G(z) as the control
% package's margin() reports them, written once into tests/sessions/tfdesign/margins.txt for
% the tests of tf::loop_margins and of vlmcalc margins.
% Run from the repository root:  octave-cli tools/octave/make_margins_reference.m
% Needs GNU Octave with the control package (c2d, tf, margin). CI never runs it.
%
% Each case: its inputs as vlmcalc takes them (polynomials highest power first; gs 1 for a
% plant G(s) behind a zero-order hold, 0 for a typed G(z); cnum and cden empty for D(z) = 1),
% then gm (a ratio), pm (degrees), wpc and wgc (rad/s). Where margin() finds no crossing
% (gm Inf, or pm 180 with wgc NaN) the item is written without values: no margin exists.
addpath('tools/octave');   % put.m
pkg load control
out = fopen('tests/sessions/tfdesign/margins.txt', 'w');
fprintf(out, '# Reference margins made by tools/octave/make_margins_reference.m (GNU Octave %s,\n', version());
fprintf(out, '# control %s). One line per item: case name, key, values; polynomials highest\n', ...
        pkg('describe', 'control'){1}.version);
fprintf(out, '# power first. An item without values: no such crossing.\n');

lag = {[2], [1 3 2]};            % 2/((s + 1)(s + 2))
integrator = {[1], [1 1 0]};     % 1/(s (s + 1))
third = {[1 3], conv([1 1.5 0.5], [1 1 2])};  % (s + 3)/((s + .5)(s + 1)(s^2 + s + 2))
first = {[1], [1 1]};            % 1/(s + 1)
% name, plant {num, den}, gs, T, K, controller num, controller den
cases = {
  'lag_T005',        lag,        1, 0.05, 5,   [],         [];
  'lag_T02',         lag,        1, 0.2,  5,   [],         [];
  'lag_T05',         lag,        1, 0.5,  5,   [],         [];
  'lag_T1',          lag,        1, 1,    5,   [],         [];
  % The phase crossover at the Nyquist frequency; the phase margin above 180 degrees.
  'lag_T02_K20',     lag,        1, 0.2,  20,  [],         [];
  'integrator_T01',  integrator, 1, 0.1,  2,   [],         [];
  'integrator_T05',  integrator, 1, 0.5,  1,   [],         [];
  'integrator_T1',   integrator, 1, 1,    0.5, [],         [];
  'third_T025',      third,      1, 0.25, 2,   [],         [];
  % With a controller D(z).
  'integrator_lead', integrator, 1, 0.5,  2,   [1 -0.7],   [1 -0.2];
  'lag_lag',         lag,        1, 0.2,  8,   [1 -0.9],   [1 -0.5];
  'lag_pi',          lag,        1, 0.2,  1,   [1 -0.9],   [1 -1];
  % A typed G(z) = (0.1z + 0.08)/(z^2 - 1.6z + 0.64) with D(z) = (z - 0.7)/(z - 0.2).
  'typed_loop',      {[0.1 0.08], [1 -1.6 0.64]}, 0, 0.1, 1.5, [1 -0.7], [1 -0.2];
  % No gain crossover: |L| below 1 everywhere, then above 1 everywhere.
  'lag_small_gain',  lag,        1, 0.5,  0.2, [],         [];
  'lag_T1_K20',      lag,        1, 1,    20,  [],         [];
  % No phase crossover (L is real and negative only at w = 0), with and without a gain one.
  'first_negative',  first,      1, 0.5,  -2,  [],         [];
  'first_no_margin', first,      1, 0.5,  -0.5, [],        [];
};

for k = 1:rows(cases)
  [name, plant, gs, T, K, cnum, cden] = cases{k, :};
  [num, den] = plant{:};
  if gs
    G = c2d(tf(num, den), T, 'zoh');
  else
    G = tf(num, den, T);
  end
  L = K * G;
  if ~isempty(cden)
    L = L * tf(cnum, cden, T);
  end
  [gm, pm, wpc, wgc] = margin(L);
  put(out, name, 'num', num); put(out, name, 'den', den); put(out, name, 'gs', gs);
  put(out, name, 'T', T); put(out, name, 'K', K);
  put(out, name, 'cnum', cnum); put(out, name, 'cden', cden);
  if isinf(gm), put(out, name, 'gm', []); put(out, name, 'wpc', []);
  else put(out, name, 'gm', gm); put(out, name, 'wpc', wpc); end
  if isnan(wgc), put(out, name, 'pm', []); put(out, name, 'wgc', []);
  else put(out, name, 'pm', pm); put(out, name, 'wgc', wgc); end
end
fclose(out);
