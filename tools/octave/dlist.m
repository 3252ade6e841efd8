% dlist - the values of v as a C++ list of doubles (17 digits), padded with zeros to count
% values when count is given.
function s = dlist(v, count)
  v = double(v(:).');
  if nargin > 1
    v = [v zeros(1, count - numel(v))];
  end
  s = strjoin(arrayfun(@(x) sprintf('%.17g', x), v, 'UniformOutput', false), ', ');
end
