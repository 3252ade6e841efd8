% make_accuracy_reference.m - writes tests/numeric/accuracy_reference.h, the double-precision
% answers for the accuracy-check tests. Run once from the repository root with GNU Octave
% (never needed by the build or by CI):
%     octave-cli --no-gui tools/make_accuracy_reference.m
% Every input is a single-precision number, so the answers are those of the very numbers the
% 32-bit routines and the checks see: roots of the stored coefficients (companion
% eigenvalues, then Newton steps on the coefficients), eigenvalues of the stored matrix,
% solution, inverse and componentwise condition || |A^-1| |A| || (infinity norm) of the stored
% system.

addpath('tools/octave');   % the writers of fixture values the scripts share
out = fopen('tests/numeric/accuracy_reference.h', 'w');
fprintf(out, '// accuracy_reference.h - double-precision answers for accuracy_tests.cpp, made by\n');
fprintf(out, '// tools/make_accuracy_reference.m with GNU Octave %s. Do not edit: run the script.\n', version());
fprintf(out, '#pragma once\n\nnamespace accuracy_reference {\n\n');

function s = dmlist(M)
  rows = {};
  for i = 1:size(M, 1)
    rows{end+1} = ['{' dlist(M(i,:)) '}'];
  end
  s = strjoin(rows, ', ');
end
function v = pad(v, n)
  v = [v(:); zeros(n - numel(v), 1)];
end

% [SECTION] Roots the 32-bit root finder gets wrong (ascending single coefficients).
fprintf(out, 'struct RootCase {\n  const char* name;\n  int n;\n  float a[11];  // ascending powers\n  double re[10];\n  double im[10];\n};\n\n');
fprintf(out, 'inline const RootCase recomputed_roots[] = {\n');
root_sets = {
  'z^2 + 1000 z + .001: the root -1E-06 shown as 0', [0.001 1000 1];
  'z^3 + 1E+28: the iteration ends on a wrong real root', [1e28 0 0 1];
  'wide range, degree 6', [-8.48323745e-10 -5.4895695e-06 -0.000284863636 -0.00160292583 0.0416955315 5.2413764 0.0131712416];
  'wide range, degree 10', [27.4630127 -1758.96875 -5526.50439 563015.438 4598080 4091664.75 -728273.688 -1211032 -96020.0547 179.82309 0.0280645415];
};
for c = 1:rows(root_sets)
  a = double(single(root_sets{c, 2}));
  p = fliplr(a);
  r = roots(p);
  dp = polyder(p);
  for step = 1:6
    r = r - polyval(p, r) ./ polyval(dp, r);
  end
  n = numel(a) - 1;
  fprintf(out, '    {"%s", %d, {%s},\n     {%s},\n     {%s}},\n', root_sets{c, 1}, n, ...
          flist(pad(a, 11)), dlist(pad(real(r), 10)), dlist(pad(imag(r), 10)));
end
fprintf(out, '};\n\n');

% [SECTION] Eigenvalues the characteristic polynomial gets wrong.
fprintf(out, 'struct EigenCase {\n  const char* name;\n  int n;\n  float A[8][8];\n  double re[8];\n  double im[8];\n};\n\n');
fprintf(out, 'inline const EigenCase recomputed_eigenvalues[] = {\n');
stable7 = [585.828125 86.5630798 -175.734146 593.459778 -333.343536 665.413879 573.351135;
           -532.52417 -78.4236984 159.536072 -539.325623 302.904785 -605.190063 -521.303528;
           -310.414581 -46.4703026 92.6042404 -314.803314 175.871216 -352.2388 -304.306122;
           -122.273262 -18.5248222 35.5815659 -123.396355 67.6752548 -137.798752 -119.937172;
           167.639603 25.0673676 -49.6110344 169.85405 -95.0536423 190.065811 163.655197;
           70.4443741 10.571703 -20.0762024 71.0232849 -39.0382767 79.1488419 68.3895493;
           -470.145569 -69.2366791 141.211578 -476.471222 268.252106 -534.182617 -459.586823];
eig_sets = {
  'order 7, V D V^-1 with stable D, shown with unstable pairs', stable7;
};
for c = 1:rows(eig_sets)
  A = double(single(eig_sets{c, 2}));
  n = rows(A);
  M = zeros(8);
  M(1:n, 1:n) = A;
  e = eig(A);
  fprintf(out, '    {"%s", %d,\n     {%s},\n     {%s},\n     {%s}},\n', eig_sets{c, 1}, n, ...
          fmlist(M), dlist(pad(real(e), 8)), dlist(pad(imag(e), 8)));
end
fprintf(out, '};\n\n');

% [SECTION] Linear systems: solution, inverse and componentwise condition of the stored system.
fprintf(out, 'struct LinearCase {\n  const char* name;\n  int n;\n  float A[6][6];\n  float y[6];\n  double x[6];\n  double inverse[6][6];\n  double cond;  // || |A^-1| |A| ||, infinity norm\n};\n\n');
fprintf(out, 'inline const LinearCase linear_systems[] = {\n');
hilbert = 1 ./ ((1:6)' + (1:6) - 1);
lin_sets = {
  'Hilbert matrix of order 6', hilbert, ones(6, 1);
  '2 x 2, rows equal to 1E-07', [1 1; 1 1.0000001], [2; 2.0000001];
  '2 x 2, an exact zero pivot in 32-bit only', [3 1; 1 single(1) / single(3)], [1; 2];
  'elements near the largest real', [3e38 3e38; 3e38 -3e38], [3e38; 0];
};
for c = 1:rows(lin_sets)
  A = double(single(lin_sets{c, 2}));
  y = double(single(lin_sets{c, 3}));
  n = rows(A);
  x = A \ y;
  for step = 1:3
    x = x + A \ (y - A * x);
  end
  Ainv = inv(A);
  M = zeros(6); M(1:n, 1:n) = A;
  I = zeros(6); I(1:n, 1:n) = Ainv;
  fprintf(out, '    {"%s", %d,\n     {%s},\n     {%s},\n     {%s},\n     {%s},\n     %.17g},\n', ...
          lin_sets{c, 1}, n, fmlist(M), flist(pad(y, 6)), dlist(pad(x, 6)), dmlist(I), norm(abs(inv(A)) * abs(A), Inf));
end
fprintf(out, '};\n\n}  // namespace accuracy_reference\n');
fclose(out);
